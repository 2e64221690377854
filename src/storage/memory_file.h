// MemoryFile: a small read-only file handle over one decoded file in memory,
// with read, seek, tell and single-byte read modelled on the C stream
// functions. It does not refer back to the storage: it stays valid after the
// storage is unmounted. One caller at a time per handle; no locks.
#pragma once

#include <cstdint>
#include <memory>

namespace orv {

class DataStorage;

struct MemoryFile {
    std::unique_ptr<uint8_t[]> data;
    int32_t position = 0;   // 0 <= position <= size after every operation
    int32_t size = 0;       // the entry's unpackedSize
    int32_t error = 0;      // 0, or -1 after an operation had to clamp
};

// A new handle over the decoded file, or null if the name is absent or
// loading fails. Owned by the caller until closeMemoryFile.
MemoryFile* openMemoryFile(const DataStorage& storage, const char* name);
// The same through the process-wide storage (null if none is set).
MemoryFile* openMemoryFile(const char* name);

// Whole elements copied; a read past the end copies what remains (a final
// partial element included, but not counted). 0 for a null file, and 0 with
// nothing copied for an element size <= 0, a count <= 0 or a null
// destination. The size x count product cannot overflow.
int32_t readMemoryFile(void* destination, int32_t elementSize, int32_t elementCount,
                       MemoryFile* file);
// origin 0 start, 1 current, 2 end; clamps into 0..size (error -1). Returns
// 0, or 1 for a null file.
int seekMemoryFile(MemoryFile* file, int32_t offset, int origin);
// position, or -1 for a null file.
int32_t tellMemoryFile(const MemoryFile* file);
// Next byte sign-extended (-128..127), -1 at the end or for a null file.
int getMemoryFileByte(MemoryFile* file);
// 0 after freeing the handle and its data, -1 for a null file.
int closeMemoryFile(MemoryFile* file);

}  // namespace orv
