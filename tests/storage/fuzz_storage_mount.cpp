// Mounts arbitrary bytes as an archive (at offset 0 and through the trailer)
// and loads and opens every entry: nothing may read outside its buffers,
// allocate beyond what the file could hold, or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/data_storage.h"
#include "storage/memory_file.h"

namespace {

std::string scratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/orv-fuzz-mount-" + std::to_string(::getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = scratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    orv::DataStorage storage;
    // Offset 0 tries the magic at the start first, then the trailer.
    if (!storage.mountArchive(path.c_str())) return 0;
    int loaded = 0;
    for (const orv::StorageEntry* e = storage.firstEntry(); e && loaded < 64; e = e->next.get(), ++loaded) {
        uint32_t length = 0;
        auto bytes = storage.loadFile(e->name.c_str(), &length);
        if (bytes && length > 0) {
            volatile uint8_t sink = bytes[length - 1];  // the whole promised size must be there
            (void)sink;
        }
        if (orv::MemoryFile* file = orv::openMemoryFile(storage, e->name.c_str())) {
            uint8_t buffer[64];
            orv::seekMemoryFile(file, -3, 2);
            (void)orv::readMemoryFile(buffer, 1, sizeof buffer, file);
            (void)orv::getMemoryFileByte(file);
            orv::closeMemoryFile(file);
        }
        if (FILE* raw = storage.openRawFile(e->name.c_str())) storage.releaseRawFile(raw);
    }
    return 0;
}
