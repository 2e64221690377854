// Reading the archive format: finding an archive inside a file (at a given
// offset, else through the trailer at the file's end), reading its directory
// and reading one stored block. Every size read from the file is checked
// against the bytes the file really has before anything is allocated. This
// file builds no in-memory directory (see data_storage.h).
//
// Layout (little-endian, offsets from the archive's first byte):
//   0   "CFL3", u32 directoryOffset, u32 directorySize (decoded length)
//   12  one StoredBlock per file, back to back (u32 length, length bytes)
//   directoryOffset: u32 directory codec id, then the directory's StoredBlock
//   end-8: u32 archiveSize, "3CFL" (the trailer)
// A decoded directory is a run of records: u32 unpackedSize, u32
// blockOffset, u32 codecId, u16 nameLength, name bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orv {

inline constexpr uint8_t kArchiveMagic[4] = {'C', 'F', 'L', '3'};
inline constexpr uint8_t kTrailerMagic[4] = {'3', 'C', 'F', 'L'};
inline constexpr uint32_t kArchiveHeaderSize = 12;
inline constexpr uint32_t kArchiveTrailerSize = 8;
inline constexpr uint32_t kDirectoryRecordSize = 14;  // without the name

struct LocatedArchive {
    uint32_t archiveStart = 0;      // file offset of the magic
    uint32_t directoryOffset = 0;   // from archiveStart
    uint32_t directorySize = 0;     // decoded directory length
    uint64_t fileSize = 0;          // of the containing file
};

struct DirectoryRecord {
    uint32_t unpackedSize = 0;
    uint32_t blockOffset = 0;
    uint32_t codecId = 0;
    std::string name;
};

// Size of an open file in bytes, or -1. Leaves the position unspecified.
int64_t fileLength(FILE* file);

// Finds an archive in `file`: at `offset` if the magic stands there,
// otherwise through the trailer. 0 and *out filled, or -1.
[[nodiscard]] int locateArchive(FILE* file, uint64_t offset, LocatedArchive* out);

// Reads the StoredBlock at file position `position`: a new buffer of
// *length bytes (non-null even when empty), or null if the block runs past
// the end of the file, the read fails or memory runs out. `fileSize` bounds
// the length before anything is allocated.
[[nodiscard]] std::unique_ptr<uint8_t[]> readStoredBlock(FILE* file, uint64_t position, uint64_t fileSize,
                                                         uint32_t* length);

// Reads and decodes the directory of a located archive: the decoded bytes
// and their length, or null.
[[nodiscard]] std::unique_ptr<uint8_t[]> readDirectory(FILE* file, const LocatedArchive& archive,
                                                       uint32_t* decodedLength);

// Parses `directorySize` bytes of records from a decoded directory of
// `decodedLength` bytes. -1 (and *records untouched) if the stated size
// exceeds the decoded bytes or a record or its name runs past it: such a
// directory is rejected whole. Else 0.
[[nodiscard]] int parseDirectory(const uint8_t* bytes, uint32_t decodedLength, uint32_t directorySize,
                                 std::vector<DirectoryRecord>* records);

}  // namespace orv
