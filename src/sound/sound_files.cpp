// Sound library file callbacks over MemoryFile. Thin by design: the
// MemoryFile operations already give the results the library relies on.
#include "sound/sound_files.h"

#include "storage/memory_file.h"

namespace orv {

namespace {

MemoryFile* fileOf(uintptr_t handle) { return reinterpret_cast<MemoryFile*>(handle); }

}  // namespace

uintptr_t soundFileOpen(const char* name) {
    if (!name) return 0;
    return reinterpret_cast<uintptr_t>(openMemoryFile(name));
}

int soundFileClose(uintptr_t handle) { return closeMemoryFile(fileOf(handle)); }

int soundFileRead(void* buffer, int size, uintptr_t handle) {
    return readMemoryFile(buffer, 1, size, fileOf(handle));
}

int soundFileSeek(uintptr_t handle, int position, signed char mode) {
    return seekMemoryFile(fileOf(handle), position, static_cast<int>(mode));
}

int soundFileTell(uintptr_t handle) { return tellMemoryFile(fileOf(handle)); }

}  // namespace orv
