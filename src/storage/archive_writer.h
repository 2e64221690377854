// ArchiveWriter: builds an archive in memory and writes it out, for the
// archive tool, the content generator and tests. Layout written: header
// (magic, then directoryOffset and directorySize patched in once the blocks
// are placed), the file blocks back to back from offset 12, the directory's
// codec id and block, the trailer. It does not read archives.
//
// Defaults match the shipped form: ZLIB streams (files and directory) are
// written without their Adler-32 trailer, the directory is ZLIB-packed, and
// the directory lists the files in the reverse order of their blocks.
//
// Usage:
//   ArchiveWriter writer;
//   if (writer.add("font.pcx", bytes, 0x1) != 0) ...;
//   if (writer.writeTo("orvantika.dat") != 0) ...;
// Not thread-safe; one writer per thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class ArchiveWriter {
public:
    // Keep each ZLIB stream's 4-byte Adler-32 (default false: dropped).
    void setKeepChecksum(bool keep) { keepChecksum_ = keep; }
    // List files in the order they were added (default false: reversed).
    void setDirectoryInBlockOrder(bool inOrder) { directoryInBlockOrder_ = inOrder; }
    // Codec id of the directory block (default 0x1, ZLIB).
    void setDirectoryCodec(uint32_t codecId) { directoryCodec_ = codecId; }

    // Encodes `bytes` with the codec chain `codecId` and appends it as the
    // next block. Names are taken as they are (a repeated name is written
    // again; readers keep the later record). 0, or -1 if the name is longer
    // than 65535 bytes, the codec id names no codec chain, encoding fails or
    // the archive would pass 4 GiB; nothing is added on failure.
    [[nodiscard]] int add(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t codecId);
    [[nodiscard]] int add(const std::string& name, const uint8_t* bytes, size_t size, uint32_t codecId);

    // Appends an already-stored block as it stands, with the directory
    // fields given (any values, for tests of damaged archives). 0 or -1.
    [[nodiscard]] int addStored(const std::string& name, const std::vector<uint8_t>& storedData,
                                uint32_t unpackedSize, uint32_t codecId);

    size_t fileCount() const { return files_.size(); }

    // The whole archive, or an empty vector if the directory cannot be
    // encoded or the archive would pass 4 GiB.
    std::vector<uint8_t> build() const;

    // Writes the archive as a whole file (through a temporary file beside it
    // and a rename, so a failure leaves no partial file). 0 or -1.
    [[nodiscard]] int writeTo(const char* path) const;
    // Appends the archive to the end of an existing file (a program), again
    // through a temporary copy and a rename; the file keeps its permission
    // bits. The result must stay below 4 GiB before the archive. 0 or -1.
    [[nodiscard]] int appendTo(const char* path) const;

private:
    struct File {
        std::string name;
        uint32_t unpackedSize = 0;
        uint32_t codecId = 0;
        uint32_t blockOffset = 0;
    };

    bool keepChecksum_ = false;
    bool directoryInBlockOrder_ = false;
    uint32_t directoryCodec_ = 1;
    std::vector<File> files_;
    std::vector<uint8_t> blocks_;  // every StoredBlock back to back, from archive offset 12
};

// Writes `bytes` to `path` through a temporary file in the same folder and a
// rename; with `appendToExisting` the existing file's bytes come first and
// its permission bits are kept. 0, or -1 with `path` untouched.
[[nodiscard]] int replaceFileAtomically(const char* path, const uint8_t* bytes, size_t size, bool appendToExisting);

}  // namespace orv
