// ArchiveWriter and the atomic file replacement it writes through.
#include "storage/archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/archive_reader.h"
#include "storage/byte_order.h"
#include "storage/codec_registry.h"

namespace orv {
namespace {

constexpr uint64_t kMaxArchive = UINT32_MAX;

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool copyFile(int from, int to) {
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!writeAll(to, buffer, static_cast<size_t>(n))) return false;
    }
}

}  // namespace

int ArchiveWriter::add(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t codecId) {
    return add(name, bytes.data(), bytes.size(), codecId);
}

int ArchiveWriter::add(const std::string& name, const uint8_t* bytes, size_t size, uint32_t codecId) {
    if (size > UINT32_MAX || (size > 0 && !bytes)) return -1;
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
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) addRecord(*it);
    }
    if (directory.size() > UINT32_MAX) return {};

    static const uint8_t kEmpty = 0;
    uint32_t storedLength = 0;
    auto stored = encodeBlock(directory.empty() ? &kEmpty : directory.data(), static_cast<uint32_t>(directory.size()),
                              directoryCodec_, keepChecksum_, &storedLength);
    if (!stored) return {};

    const uint64_t directoryOffset = kArchiveHeaderSize + static_cast<uint64_t>(blocks_.size());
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
    int source = -1;
    mode_t mode = 0;
    if (appendToExisting) {
        source = ::open(path, O_RDONLY | O_CLOEXEC);
        if (source < 0) return -1;
        struct stat st;
        // The archive's start is kept in 32 bits, so the file before it must
        // be smaller than 4 GiB.
        if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxArchive) {
            ::close(source);
            return -1;
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (source >= 0) ::close(source);
        return -1;
    }
    bool ok = true;
    if (source >= 0) {
        ok = copyFile(source, fd);
        ::close(source);
    }
    ok = ok && writeAll(fd, bytes, size) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok ? 0 : -1;
}

}  // namespace orv
