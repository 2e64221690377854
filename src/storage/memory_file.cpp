// MemoryFile: stream-like reads over one decoded file held in memory.
// Positions are computed in 64 bits so no offset or request size can wrap
// past the clamps.
#include "storage/memory_file.h"

#include <cstring>
#include <limits>
#include <new>

#include "storage/data_storage.h"

namespace orv {

MemoryFile* openMemoryFile(const DataStorage& storage, const char* name) {
    const StorageEntry* entry = storage.findEntry(name);
    if (!entry || entry->unpackedSize > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return nullptr;
    uint32_t size = 0;
    auto data = storage.loadFile(name, &size);
    if (!data) return nullptr;
    auto* file = new (std::nothrow) MemoryFile;
    if (!file) return nullptr;
    file->data = std::move(data);
    file->size = static_cast<int32_t>(size);
    return file;
}

MemoryFile* openMemoryFile(const char* name) {
    const DataStorage* storage = processStorage();
    return storage ? openMemoryFile(*storage, name) : nullptr;
}

int32_t readMemoryFile(void* destination, int32_t elementSize, int32_t elementCount, MemoryFile* file) {
    if (!file) return 0;
    file->error = 0;
    // Nothing to copy for an empty element, a negative request or no
    // destination; the product is formed in 64 bits so it cannot overflow.
    if (elementSize <= 0 || elementCount <= 0 || !destination) return 0;
    int64_t n = static_cast<int64_t>(elementSize) * elementCount;
    const int64_t left = static_cast<int64_t>(file->size) - file->position;
    if (n > left) n = left;
    if (n <= 0) return 0;
    std::memcpy(destination, file->data.get() + file->position, static_cast<size_t>(n));
    file->position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n / elementSize);
}

int seekMemoryFile(MemoryFile* file, int32_t offset, int origin) {
    if (!file) return 1;
    file->error = 0;
    int64_t position = file->position;
    switch (origin) {
        case 0: position = offset; break;
        case 1: position += offset; break;
        case 2: position = static_cast<int64_t>(file->size) + offset; break;
        default: break;
    }
    if (position > file->size) {
        position = file->size;
        file->error = -1;
    }
    if (position < 0) {
        position = 0;
        file->error = -1;
    }
    file->position = static_cast<int32_t>(position);
    return 0;
}

int32_t tellMemoryFile(const MemoryFile* file) { return file ? file->position : -1; }

int getMemoryFileByte(MemoryFile* file) {
    if (!file) return -1;
    file->error = 0;
    if (file->position >= file->size) return -1;
    return static_cast<int8_t>(file->data[file->position++]);
}

int closeMemoryFile(MemoryFile* file) {
    if (!file) return -1;
    delete file;
    return 0;
}

}  // namespace orv
