// DataStorage: mounting archives into one merged directory, lookups, whole
// file loads and raw handles. Mounting parses the whole directory before it
// changes anything, so a bad archive leaves the storage as it was.
#include "storage/data_storage.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/native_files.h"
#include "storage/archive_reader.h"
#include "storage/codec_registry.h"

namespace orv {
namespace {

DataStorage* gProcessStorage = nullptr;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

int32_t nameHash(const char* name) {
    int32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        const uint32_t left = static_cast<uint32_t>(h) << 21;
        const uint32_t right = static_cast<uint32_t>(h >> 11);  // arithmetic: copies the sign bit
        h = static_cast<int32_t>(*p ^ (left + right));
    }
    return h;
}

DataStorage::~DataStorage() { unmountAll(); }

int DataStorage::mountArchive(const char* path) { return mountArchiveAt(path, 0); }

int DataStorage::mountArchiveAt(const char* path, uint32_t offset) {
    if (!path) return 0;
    std::vector<DirectoryRecord> records;
    uint32_t archiveStart = 0;
    {
        FilePtr file(openFile(path, "rb"));
        if (!file) return 0;
        LocatedArchive located;
        if (locateArchive(file.get(), offset, &located) != 0) return 0;
        uint32_t decodedLength = 0;
        auto directory = readDirectory(file.get(), located, &decodedLength);
        if (!directory) return 0;
        if (parseDirectory(directory.get(), decodedLength, located.directorySize, &records) != 0) return 0;
        archiveStart = located.archiveStart;
    }

    auto archive = std::unique_ptr<StorageArchive>(new (std::nothrow) StorageArchive);
    if (!archive) return 0;
    archive->path = path;
    archive->baseOffset = archiveStart;
    const StorageArchive* mounted = archive.get();
    archive->next = std::move(archives_);
    archives_ = std::move(archive);

    // Same-named entries are replaced in place; the index keeps a directory
    // of many records linear to merge.
    std::unordered_map<std::string_view, StorageEntry*> byName;
    for (StorageEntry* e = entries_.get(); e; e = e->next.get()) byName.emplace(e->name, e);
    for (DirectoryRecord& record : records) {
        const auto found = byName.find(record.name);
        StorageEntry* entry = found != byName.end() ? found->second : nullptr;
        if (!entry) {
            auto fresh = std::unique_ptr<StorageEntry>(new (std::nothrow) StorageEntry);
            if (!fresh) break;
            fresh->name = std::move(record.name);
            fresh->nameHash = nameHash(fresh->name.c_str());
            entry = fresh.get();
            fresh->next = std::move(entries_);
            entries_ = std::move(fresh);
            byName.emplace(entry->name, entry);
        }
        // The name is equal byte for byte, and so is its hash.
        entry->codecId = record.codecId;
        entry->unpackedSize = record.unpackedSize;
        entry->blockOffset = record.blockOffset;
        entry->archive = mounted;
    }
    return 1;
}

const StorageEntry* DataStorage::findEntry(const char* name) const {
    if (!name) return nullptr;
    const int32_t hash = nameHash(name);
    const size_t length = std::strlen(name);
    for (const StorageEntry* e = entries_.get(); e; e = e->next.get()) {
        if (e->nameHash == hash && e->name.size() == length && std::memcmp(e->name.data(), name, length) == 0)
            return e;
    }
    return nullptr;
}

int DataStorage::containsFile(const char* name) const { return findEntry(name) ? 1 : 0; }

uint32_t DataStorage::fileSize(const char* name) const {
    const StorageEntry* entry = findEntry(name);
    return entry ? entry->unpackedSize : 0;
}

std::unique_ptr<uint8_t[]> DataStorage::decodeEntry(const StorageEntry& entry, uint32_t* decodedLength) const {
    *decodedLength = 0;
    if (!entry.archive) return nullptr;
    std::unique_ptr<uint8_t[]> stored;
    uint32_t storedLength = 0;
    {
        FilePtr owned;
        FILE* file = entry.archive->openFile;
        if (!file) {
            owned.reset(openFile(entry.archive->path.c_str(), "rb"));
            file = owned.get();
        }
        if (!file) return nullptr;
        const int64_t size = fileLength(file);
        if (size < 0) return nullptr;
        const uint64_t position = static_cast<uint64_t>(entry.archive->baseOffset) + entry.blockOffset;
        stored = readStoredBlock(file, position, static_cast<uint64_t>(size), &storedLength);
    }
    if (!stored) return nullptr;
    return decodeBlock(stored.get(), storedLength, entry.codecId, decodedLength);
}

std::unique_ptr<uint8_t[]> DataStorage::loadFile(const char* name, uint32_t* size) const {
    uint32_t ignored = 0;
    uint32_t& outSize = size ? *size : ignored;
    outSize = 0;
    const StorageEntry* entry = findEntry(name);
    if (!entry) return nullptr;
    uint32_t decodedLength = 0;
    auto data = decodeEntry(*entry, &decodedLength);
    // A truncated or corrupt stream may inflate to less than the directory
    // promises; handing it out would let readers run past the buffer.
    if (!data || decodedLength < entry->unpackedSize) return nullptr;
    outSize = entry->unpackedSize;
    return data;
}

FILE* DataStorage::openRawFile(const char* name) const {
    const StorageEntry* entry = findEntry(name);
    if (!entry || !entry->archive) return nullptr;
    // A persistent handle, when an archive has one, is shared and never
    // closed by releaseRawFile; otherwise every call gets its own.
    FILE* shared = entry->archive->openFile;
    FILE* file = shared ? shared : openFile(entry->archive->path.c_str(), "rb");
    if (!file) return nullptr;
    const uint64_t position = static_cast<uint64_t>(entry->archive->baseOffset) + entry->blockOffset + 4;
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) {
        if (!shared) std::fclose(file);
        return nullptr;
    }
    return file;
}

void DataStorage::releaseRawFile(FILE* handle) const {
    if (!handle) return;
    for (const StorageArchive* a = archives_.get(); a; a = a->next.get()) {
        if (a->openFile == handle) return;
    }
    std::fclose(handle);
}

void DataStorage::unmountAll() {
    // Unlinked one at a time: a long list must not recurse through the
    // destructors of its links.
    while (archives_) {
        if (archives_->openFile) {
            std::fclose(archives_->openFile);
            archives_->openFile = nullptr;
        }
        archives_ = std::move(archives_->next);
    }
    while (entries_) entries_ = std::move(entries_->next);
}

DataStorage* processStorage() { return gProcessStorage; }

void setProcessStorage(DataStorage* storage) { gProcessStorage = storage; }

}  // namespace orv
