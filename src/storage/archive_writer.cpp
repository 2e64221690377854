// ArchiveWriter and the atomic file replacement it writes through.
#include "storage/archive_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "base/native_files.h"
#include "storage/archive_reader.h"
#include "storage/byte_order.h"
#include "storage/codec_registry.h"

namespace orv {
namespace {

// Packs files into one archive image in memory, then puts that image on disk. Every added file
// ends up in addStored, which grows two members together: the block bytes and the list of
// directory fields pointing into them. build only reads both, so more files can be added
// afterwards and a later build includes them. writeTo and appendTo pass the image to
// replaceFileAtomically, which changes the target only in its last step.
constexpr uint64_t kMaxArchive = UINT32_MAX;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool copyFile(std::FILE* from, std::FILE* to) {
    uint8_t buffer[1 << 16];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, from);
        if (n > 0 && std::fwrite(buffer, 1, n, to) != n) return false;
        // A short read means end of file or an error, and only ferror tells them apart.
        if (n < sizeof buffer) return std::ferror(from) == 0;
    }
}

// A new file beside `path` under a name nobody else uses, opened for
// writing; its name in *name. Null when none can be made.
std::FILE* createTemporaryBeside(const char* path, std::string* name) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        *name = std::string(path) + suffix;
        if (std::FILE* file = createNewFile(name->c_str())) return file;
        // Only a name collision is worth another random suffix; other errors, such as a missing
        // folder, would just repeat. errno must be read before another call can overwrite it.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

int ArchiveWriter::add(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t codecId) {
    return add(name, bytes.data(), bytes.size(), codecId);
}

int ArchiveWriter::add(const std::string& name, const uint8_t* bytes, size_t size, uint32_t codecId) {
    if (size > UINT32_MAX || (size > 0 && !bytes)) return -1;
    // An empty input may come with a null pointer, so the encoder gets the address of this byte
    // with length 0 instead.
    static const uint8_t kEmpty = 0;
    uint32_t storedLength = 0;
    auto stored = encodeBlock(size > 0 ? bytes : &kEmpty, static_cast<uint32_t>(size), codecId, keepChecksum_,
                              &storedLength);
    if (!stored) return -1;
    return addStored(name, std::vector<uint8_t>(stored.get(), stored.get() + storedLength),
                     static_cast<uint32_t>(size), codecId);
}

int ArchiveWriter::addStored(const std::string& name, const std::vector<uint8_t>& storedData, uint32_t unpackedSize,
                             uint32_t codecId) {
    if (name.size() > UINT16_MAX) return -1;
    const uint64_t offset = kArchiveHeaderSize + static_cast<uint64_t>(blocks_.size());
    // Counts the block's length field and the trailer but not the directory, whose size is unknown
    // until build, which checks the total again. With no blocks yet, a 5-byte block gets offset 12
    // and the next one 12 + 4 + 5 = 21.
    if (offset + 4 + storedData.size() + kArchiveTrailerSize > kMaxArchive) return -1;
    File file;
    file.name = name;
    file.unpackedSize = unpackedSize;
    file.codecId = codecId;
    file.blockOffset = static_cast<uint32_t>(offset);
    appendU32(blocks_, static_cast<uint32_t>(storedData.size()));
    blocks_.insert(blocks_.end(), storedData.begin(), storedData.end());
    files_.push_back(std::move(file));
    return 0;
}

std::vector<uint8_t> ArchiveWriter::build() const {
    std::vector<uint8_t> directory;
    auto addRecord = [&directory](const File& f) {
        appendU32(directory, f.unpackedSize);
        appendU32(directory, f.blockOffset);
        appendU32(directory, f.codecId);
        appendU16(directory, static_cast<uint16_t>(f.name.size()));
        directory.insert(directory.end(), f.name.begin(), f.name.end());
    };
    if (directoryInBlockOrder_) {
        for (const File& f : files_) addRecord(f);
    } else {
        // Only the record order is reversed: files added as A, B are listed as B, A, while each
        // record keeps its own block offset.
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) addRecord(*it);
    }
    if (directory.size() > UINT32_MAX) return {};

    static const uint8_t kEmpty = 0;
    uint32_t storedLength = 0;
    auto stored = encodeBlock(directory.empty() ? &kEmpty : directory.data(), static_cast<uint32_t>(directory.size()),
                              directoryCodec_, keepChecksum_, &storedLength);
    if (!stored) return {};

    const uint64_t directoryOffset = kArchiveHeaderSize + static_cast<uint64_t>(blocks_.size());
    // The 8 covers the directory's codec id and block length. With 9 bytes of blocks and a 30-byte
    // stored directory, directoryOffset is 21 and total is 21 + 8 + 30 + 8 = 67.
    const uint64_t total = directoryOffset + 8 + storedLength + kArchiveTrailerSize;
    if (total > kMaxArchive) return {};

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    out.insert(out.end(), kArchiveMagic, kArchiveMagic + 4);
    appendU32(out, static_cast<uint32_t>(directoryOffset));
    appendU32(out, static_cast<uint32_t>(directory.size()));
    out.insert(out.end(), blocks_.begin(), blocks_.end());
    appendU32(out, directoryCodec_);
    appendU32(out, storedLength);
    out.insert(out.end(), stored.get(), stored.get() + storedLength);
    appendU32(out, static_cast<uint32_t>(total));
    out.insert(out.end(), kTrailerMagic, kTrailerMagic + 4);
    return out;
}

int ArchiveWriter::writeTo(const char* path) const {
    const std::vector<uint8_t> bytes = build();
    // Even an archive without files has a header and trailer, so an empty vector can only mean
    // failure.
    if (bytes.empty()) return -1;
    return replaceFileAtomically(path, bytes.data(), bytes.size(), false);
}

int ArchiveWriter::appendTo(const char* path) const {
    const std::vector<uint8_t> bytes = build();
    if (bytes.empty()) return -1;
    return replaceFileAtomically(path, bytes.data(), bytes.size(), true);
}

int replaceFileAtomically(const char* path, const uint8_t* bytes, size_t size, bool appendToExisting) {
    if (!path || !*path) return -1;
    FilePtr source(nullptr, std::fclose);
    // Stays unknown unless appending, which later skips the permission step.
    std::filesystem::perms permissions = std::filesystem::perms::unknown;
    if (appendToExisting) {
        // The archive's start is kept in 32 bits, so the file before it must
        // be smaller than 4 GiB.
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(filePath(path), ec);
        const int64_t length = fileSize(path);
        if (ec || !std::filesystem::is_regular_file(status) || length < 0 ||
            static_cast<uint64_t>(length) > kMaxArchive)
            return -1;
        permissions = status.permissions();
        source.reset(openFile(path, "rb"));
        if (!source) return -1;
    }

    std::string temp;
    FilePtr out(createTemporaryBeside(path, &temp), std::fclose);
    if (!out) return -1;
    bool ok = !source || copyFile(source.get(), out.get());
    // The source is the target path itself, so it is closed before the rename replaces it.
    source.reset();
    ok = ok && (size == 0 || std::fwrite(bytes, 1, size, out.get()) == size) && syncFile(out.get());
    // fclose stands first so the stream is closed even after an earlier failure. Its result counts
    // because buffered bytes may fail to be written only here.
    ok = (std::fclose(out.release()) == 0) && ok;
    if (ok && permissions != std::filesystem::perms::unknown) {
        std::error_code ec;
        std::filesystem::permissions(filePath(temp.c_str()), permissions, ec);
        ok = !ec;
    }
    ok = ok && replaceFile(temp.c_str(), path);
    // The temporary file is closed by now and is removed whichever step failed.
    if (!ok) removeFile(temp.c_str());
    return ok ? 0 : -1;
}

}  // namespace orv
