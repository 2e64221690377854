// Archive format reading; see archive_reader.h for the layout.
#include "storage/archive_reader.h"

#include <sys/types.h>

#include <cstring>

#include "storage/byte_order.h"
#include "storage/codec_registry.h"

namespace orv {
namespace {

// The range test comes before the cast to the signed off_t. On success the stream stands just
// after the bytes read, which readStoredBlock relies on.
bool readAt(FILE* file, uint64_t position, void* into, size_t count) {
    if (position > static_cast<uint64_t>(INT64_MAX)) return false;
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return false;
    return count == 0 || std::fread(into, 1, count, file) == count;
}

}  // namespace

// Leaves the stream at the end of the file, so a caller must seek before reading.
int64_t fileLength(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(file);
    return end < 0 ? -1 : static_cast<int64_t>(end);
}

// Tries the given offset first, then the trailer at the end of the file, which allows for an
// archive appended to other data. The trailer gives the archive's size, header and trailer
// included: in a 1000-byte file, a size of 300 puts the start at 700.
int locateArchive(FILE* file, uint64_t offset, LocatedArchive* out) {
    const int64_t size = fileLength(file);
    if (size < 0) return -1;
    const uint64_t fileSize = static_cast<uint64_t>(size);
    uint8_t bytes[kArchiveHeaderSize];
    uint64_t start = 0;
    bool found = false;
    if (offset + 4 <= fileSize && readAt(file, offset, bytes, 4) &&
        std::memcmp(bytes, kArchiveMagic, 4) == 0) {
        start = offset;
        found = true;
    }
    if (!found) {
        if (fileSize < kArchiveTrailerSize) return -1;
        uint8_t trailer[kArchiveTrailerSize];
        if (!readAt(file, fileSize - kArchiveTrailerSize, trailer, sizeof trailer)) return -1;
        if (std::memcmp(trailer + 4, kTrailerMagic, 4) != 0) return -1;
        const uint32_t archiveSize = readU32(trailer);
        // The upper bound keeps the subtraction below from wrapping.
        if (archiveSize < kArchiveHeaderSize + kArchiveTrailerSize || archiveSize > fileSize) return -1;
        start = fileSize - archiveSize;
        if (!readAt(file, start, bytes, 4) || std::memcmp(bytes, kArchiveMagic, 4) != 0) return -1;
    }
    // Offsets are kept in 32 bits; an archive must start below 4 GiB.
    if (start > UINT32_MAX || start + kArchiveHeaderSize > fileSize) return -1;
    if (!readAt(file, start, bytes, kArchiveHeaderSize)) return -1;
    out->archiveStart = static_cast<uint32_t>(start);
    // This offset counts from archiveStart, not from the start of the file; readDirectory adds the
    // two and checks the sum against the file size.
    out->directoryOffset = readU32(bytes + 4);
    out->directorySize = readU32(bytes + 8);
    out->fileSize = fileSize;
    return 0;
}

std::unique_ptr<uint8_t[]> readStoredBlock(FILE* file, uint64_t position, uint64_t fileSize, uint32_t* length) {
    *length = 0;
    uint8_t field[4];
    // The first test guards the subtraction in the second, which would wrap for a position past
    // the end.
    if (position > fileSize || fileSize - position < 4) return nullptr;
    if (!readAt(file, position, field, 4)) return nullptr;
    const uint32_t blockLength = readU32(field);
    // Tested before allocating, so a corrupt length cannot request more memory than the file has
    // bytes. With 100 bytes in the file and position 90, at most 6 are accepted.
    if (blockLength > fileSize - position - 4) return nullptr;
    auto data = allocateBytes(blockLength);
    if (!data) return nullptr;
    // Needs no seek: readAt left the stream right after the length field.
    if (blockLength > 0 && std::fread(data.get(), 1, blockLength, file) != blockLength) return nullptr;
    *length = blockLength;
    return data;
}

std::unique_ptr<uint8_t[]> readDirectory(FILE* file, const LocatedArchive& archive, uint32_t* decodedLength) {
    *decodedLength = 0;
    // Added in 64 bits, since two 32-bit values can exceed 32 bits together.
    const uint64_t position = static_cast<uint64_t>(archive.archiveStart) + archive.directoryOffset;
    uint8_t field[4];
    if (position > archive.fileSize || archive.fileSize - position < 4) return nullptr;
    if (!readAt(file, position, field, 4)) return nullptr;
    const uint32_t codecId = readU32(field);
    uint32_t storedLength = 0;
    // The codec id comes first, then an ordinary stored block with its own length field.
    auto stored = readStoredBlock(file, position + 4, archive.fileSize, &storedLength);
    if (!stored) return nullptr;
    return decodeBlock(stored.get(), storedLength, codecId, decodedLength);
}

int parseDirectory(const uint8_t* bytes, uint32_t decodedLength, uint32_t directorySize,
                   std::vector<DirectoryRecord>* records) {
    if (directorySize > decodedLength) return -1;
    // Records gather in a local vector, so a failed parse leaves the caller's list as it was.
    std::vector<DirectoryRecord> parsed;
    uint32_t at = 0;
    while (at < directorySize) {
        if (directorySize - at < kDirectoryRecordSize) return -1;
        const uint8_t* p = bytes + at;
        const uint16_t nameLength = readU16(p + 12);
        // Compares against what remains after the fixed part: with 20 bytes left, a name length of
        // 21 is rejected. As at never passes directorySize, these subtractions cannot wrap.
        if (directorySize - at - kDirectoryRecordSize < nameLength) return -1;
        DirectoryRecord record;
        record.unpackedSize = readU32(p);
        record.blockOffset = readU32(p + 4);
        record.codecId = readU32(p + 8);
        // The name has no terminator in the directory, so its length field alone sets where it
        // ends.
        record.name.assign(reinterpret_cast<const char*>(p + kDirectoryRecordSize), nameLength);
        parsed.push_back(std::move(record));
        at += kDirectoryRecordSize + nameLength;
    }
    *records = std::move(parsed);
    return 0;
}

}  // namespace orv
