// Windows: UTF-8 names turned into wide names for _wfopen, _wopen,
// MoveFileExW and _wremove. Elsewhere: the C library and POSIX as they are.
#include "base/native_files.h"

#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv {

#if defined(_WIN32)

namespace {

// The UTF-16 form of a UTF-8 name, on the stack so that opening a file
// allocates nothing; ok is false for a name that is not UTF-8 or too long.
struct WideName {
    explicit WideName(const char* text) {
        // The length -1 converts the text together with its terminator, so kCapacity has to cover
        // both: at most 4095 UTF-16 units of name fit. After a null, malformed or overlong name ok
        // is false and wide must not be read.
        ok = text && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, kCapacity) > 0;
    }
    static constexpr int kCapacity = 4096;
    wchar_t wide[kCapacity];
    bool ok;
};

}  // namespace

std::FILE* openFile(const char* path, const char* mode) {
    const WideName name(path), wideMode(mode);
    if (!name.ok || !wideMode.ok) return nullptr;
    return _wfopen(name.wide, wideMode.wide);
}

std::FILE* createNewFile(const char* path) {
    const WideName name(path);
    if (!name.ok) return nullptr;
    // _O_CREAT with _O_EXCL makes the existence test and the creation one step, so two programs
    // cannot both succeed in creating the same name.
    const int fd = _wopen(name.wide, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    // _fdopen takes over the descriptor only when it succeeds; fclose then closes both. On failure
    // it still belongs to this function.
    if (!file) _close(fd);
    return file;
}

bool replaceFile(const char* from, const char* to) {
    const WideName source(from), target(to);
    if (!source.ok || !target.ok) return false;
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy,
    // which could not replace the target in one step.
    return MoveFileExW(source.wide, target.wide, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool removeFile(const char* path) {
    const WideName name(path);
    return name.ok && _wremove(name.wide) == 0;
}

bool syncFile(std::FILE* file) {
    // fflush has to come first: _commit reaches only the bytes that have already left the stream's
    // own buffer.
    return file && std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

bool isTerminal(std::FILE* stream) { return stream && _isatty(_fileno(stream)) != 0; }

int64_t fileSize(const char* path) {
    const WideName name(path);
    struct _stat64 st;
    return name.ok && _wstat64(name.wide, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

#else

std::FILE* openFile(const char* path, const char* mode) {
    return path && mode ? std::fopen(path, mode) : nullptr;
}

std::FILE* createNewFile(const char* path) {
    if (!path) return nullptr;
    // The process's umask takes bits off 0666: with a umask of 022 the file gets 0644.
    const int fd = ::open(path, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

bool replaceFile(const char* from, const char* to) {
    return from && to && std::rename(from, to) == 0;
}

bool removeFile(const char* path) { return path && std::remove(path) == 0; }

bool syncFile(std::FILE* file) {
    return file && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool isTerminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

int64_t fileSize(const char* path) {
    struct stat st;
    return path && ::stat(path, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

#endif

std::filesystem::path filePath(const char* path) {
    if (!path) return {};
    const std::string text(path);
    // char8_t tells the path constructor that the bytes are UTF-8; on Windows it would read a
    // plain char string in the ANSI code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace orv
