// DataStorage: the one place through which the program reads content. It
// mounts archives into one merged directory of named files, answers whether
// a name exists and how large it is, loads a whole decoded file, and hands
// out raw positioned file handles for files stored unpacked (JPEG pictures).
// It does not cache decoded files and takes no locks: the directory is
// read-only after mounting, and every load opens the archive file afresh, so
// lookups and loads may run on any thread once mounting is done.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace orv {

struct StorageArchive {
    FILE* openFile = nullptr;    // never set by mounting: reads reopen `path`
    std::string path;            // reopened for every read
    uint32_t baseOffset = 0;     // archiveStart inside that file
    std::unique_ptr<StorageArchive> next;
};

struct StorageEntry {
    std::string name;
    uint32_t codecId = 0;
    uint32_t unpackedSize = 0;
    uint32_t blockOffset = 0;
    int32_t nameHash = 0;
    const StorageArchive* archive = nullptr;
    std::unique_ptr<StorageEntry> next;
};

// The hash used to find entries quickly (shift left 21, arithmetic shift
// right 11, XOR each byte). "abc" -> 0x0C418463.
int32_t nameHash(const char* name);

class DataStorage {
public:
    DataStorage() = default;
    ~DataStorage();
    DataStorage(const DataStorage&) = delete;
    DataStorage& operator=(const DataStorage&) = delete;

    // 1 if an archive was found in the file and its directory merged, else 0
    // with the storage unchanged.
    [[nodiscard]] int mountArchive(const char* path);
    [[nodiscard]] int mountArchiveAt(const char* path, uint32_t offset);

    // The entry of that exact (case-sensitive) name, or null.
    const StorageEntry* findEntry(const char* name) const;
    int containsFile(const char* name) const;
    uint32_t fileSize(const char* name) const;

    // The whole decoded file (caller owns it) and its size; null if the name
    // is absent (size 0) or reading or decoding fails (size 0 as well). A
    // block that decodes to fewer than unpackedSize bytes fails, so the
    // buffer always holds at least *size bytes.
    std::unique_ptr<uint8_t[]> loadFile(const char* name, uint32_t* size) const;

    // Reads and decodes the entry's block whatever its length: the decoded
    // buffer (caller owns it) and its real length in *decodedLength, which
    // may differ from unpackedSize in a damaged archive. Null on a failed
    // open, read or decode. For checking tools; loadFile is the reader's
    // path. Any thread once mounting is done.
    std::unique_ptr<uint8_t[]> decodeEntry(const StorageEntry& entry, uint32_t* decodedLength) const;

    // A handle positioned at the first byte of the entry's stored data, for
    // files stored with codec None; null if absent. Give it back with
    // releaseRawFile.
    FILE* openRawFile(const char* name) const;
    void releaseRawFile(FILE* handle) const;

    // Releases every archive and entry; the storage is empty afterwards.
    void unmountAll();

    const StorageEntry* firstEntry() const { return entries_.get(); }

private:
    std::unique_ptr<StorageArchive> archives_;
    std::unique_ptr<StorageEntry> entries_;
};

// The process-wide storage that readers taking only a name (MemoryFile,
// the picture readers, the scene loader, the sound callbacks) go through.
// Set once at start-up (or by a test); null until then.
DataStorage* processStorage();
void setProcessStorage(DataStorage* storage);

}  // namespace orv
