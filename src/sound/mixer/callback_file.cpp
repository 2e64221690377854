// RWops adapter over the file callbacks. SDL's whole-element read and
// offset-returning seek are built from the byte-level callbacks.
#include "sound/mixer/callback_file.h"

#include <climits>
#include <new>

namespace orv {

namespace {

// Per-RWops state, allocated by openCallbackFile, reached through `hidden.unknown.data1` and
// deleted by callbackClose.
struct CallbackFile {
    FileCallbacks callbacks;
    uintptr_t handle = 0;
};

CallbackFile* fileOf(SDL_RWops* context) { return static_cast<CallbackFile*>(context->hidden.unknown.data1); }

Sint64 SDLCALL callbackSeek(SDL_RWops* context, Sint64 offset, int whence) {
    CallbackFile* file = fileOf(context);
    // The callback takes an int offset, so the 64-bit value is checked before the cast; 3000000000
    // is refused rather than truncated to a different position.
    if (offset < INT_MIN || offset > INT_MAX || whence < RW_SEEK_SET || whence > RW_SEEK_END) {
        SDL_SetError("seek out of range");
        return -1;
    }
    if (file->callbacks.seek(file->handle, static_cast<int>(offset), static_cast<signed char>(whence)) != 0) {
        SDL_SetError("seek failed");
        return -1;
    }
    // The seek callback answers only zero or non-zero, while SDL expects the new offset, so the
    // position is asked for separately.
    const int position = file->callbacks.tell(file->handle);
    if (position < 0) {
        SDL_SetError("tell failed");
        return -1;
    }
    return position;
}

// Measures the size by seeking to the end and then back to the position noted first, so a
// successful call leaves the read position where it was.
Sint64 SDLCALL callbackSize(SDL_RWops* context) {
    CallbackFile* file = fileOf(context);
    const int here = file->callbacks.tell(file->handle);
    if (here < 0) return -1;
    const Sint64 size = callbackSeek(context, 0, RW_SEEK_END);
    (void)file->callbacks.seek(file->handle, here, RW_SEEK_SET);
    return size;
}

size_t SDLCALL callbackRead(SDL_RWops* context, void* destination, size_t size, size_t maxnum) {
    CallbackFile* file = fileOf(context);
    if (size == 0 || maxnum == 0) return 0;
    // Keeps `size * maxnum` from wrapping round to a small byte count.
    if (maxnum > SIZE_MAX / size) maxnum = SIZE_MAX / size;
    const size_t wanted = size * maxnum;
    size_t done = 0;
    while (done < wanted) {
        // The read callback counts in int, so larger requests are split into parts of at most
        // INT_MAX bytes.
        const size_t part = wanted - done < static_cast<size_t>(INT_MAX) ? wanted - done : static_cast<size_t>(INT_MAX);
        const int got = file->callbacks.read(static_cast<char*>(destination) + done, static_cast<int>(part),
                                             file->handle);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < part) break;
    }
    // SDL reads whole elements: give back the bytes of a partial last one.
    const size_t partial = done % size;
    // For example, with size 4 and 10 bytes left, `done` is 10 and `partial` is 2: the file steps
    // back 2 bytes and the caller gets 2 elements.
    if (partial != 0) (void)file->callbacks.seek(file->handle, -static_cast<int>(partial), RW_SEEK_CUR);
    return done / size;
}

size_t SDLCALL callbackWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("read-only file");
    return 0;
}

int SDLCALL callbackClose(SDL_RWops* context) {
    CallbackFile* file = fileOf(context);
    const int result = file->callbacks.close(file->handle);
    // The adapter's memory is released whatever the close callback answered; a failure only
    // changes the return value.
    delete file;
    SDL_FreeRW(context);
    return result == 0 ? 0 : -1;
}

}  // namespace

SDL_RWops* openCallbackFile(const FileCallbacks& callbacks, const char* name) {
    if (!name) return nullptr;
    if (!callbacks.complete()) return SDL_RWFromFile(name, "rb");

    const uintptr_t handle = callbacks.open(name);
    if (handle == 0) return nullptr;
    auto* file = new (std::nothrow) CallbackFile{callbacks, handle};
    SDL_RWops* context = file ? SDL_AllocRW() : nullptr;
    if (!context) {
        // Either allocation may have failed. The file is already open and no RWops exists to close
        // it later, so its handle is closed here; deleting a null `file` does nothing.
        delete file;
        (void)callbacks.close(handle);
        return nullptr;
    }
    context->size = callbackSize;
    context->seek = callbackSeek;
    context->read = callbackRead;
    context->write = callbackWrite;
    context->close = callbackClose;
    context->type = SDL_RWOPS_UNKNOWN;
    context->hidden.unknown.data1 = file;
    context->hidden.unknown.data2 = nullptr;
    return context;
}

}  // namespace orv
