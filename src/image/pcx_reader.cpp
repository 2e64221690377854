// PCX reading through MemoryFile: header checks, run-length decoding of the
// scan lines and the trailing palette. Every read goes through the bounded
// MemoryFile operations, and every write into the pixel buffer is checked
// against the row width, so no byte sequence can move a read or a write
// outside its buffer.
#include "image/pcx_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/picture_limits.h"
#include "storage/memory_file.h"

namespace orv {
namespace {

constexpr int kManufacturer = 10;
constexpr int kEncodingRle = 1;
constexpr int kPaletteMarker = 12;
// The marker byte and the 768 palette bytes at the end of the file.
constexpr int32_t kPaletteBlockBytes = 1 + kPcxPaletteBytes;

struct PcxHeader {
    uint8_t manufacturer = 0;
    int8_t version = 0;
    uint8_t encoding = 0;
    uint8_t bitsPerPixel = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint8_t planes = 0;
    int16_t bytesPerLine = 0;

    int32_t width() const { return int32_t{xMax} - xMin + 1; }
    int32_t height() const { return int32_t{yMax} - yMin + 1; }
    bool windowValid() const {
        return width() >= 1 && height() >= 1 && width() <= kMaxPictureSide &&
               height() <= kMaxPictureSide;
    }
};

int16_t readI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// Closes the handle on every way out of a reader.
struct MemoryFileCloser {
    void operator()(MemoryFile* file) const { (void)closeMemoryFile(file); }
};
using MemoryFilePtr = std::unique_ptr<MemoryFile, MemoryFileCloser>;

// Reads the 128 header bytes from the current position; false if the file
// is shorter than that.
bool readHeader(MemoryFile* file, PcxHeader* header) {
    uint8_t raw[kPcxHeaderBytes];
    if (readMemoryFile(raw, 1, kPcxHeaderBytes, file) != kPcxHeaderBytes) return false;
    header->manufacturer = raw[0];
    header->version = static_cast<int8_t>(raw[1]);
    header->encoding = raw[2];
    header->bitsPerPixel = raw[3];
    header->xMin = readI16(raw + 4);
    header->yMin = readI16(raw + 6);
    header->xMax = readI16(raw + 8);
    header->yMax = readI16(raw + 10);
    header->planes = raw[65];
    header->bytesPerLine = readI16(raw + 66);
    return true;
}

// The validity test shared by the pixel and palette readers. On success the
// file is positioned just after the palette marker. The manufacturer byte is
// deliberately not checked here (only the size reader checks it).
bool readValidatedHeader(MemoryFile* file, PcxHeader* header) {
    if (file->size < kPcxHeaderBytes + kPaletteBlockBytes) return false;
    if (!readHeader(file, header)) return false;
    (void)seekMemoryFile(file, -kPaletteBlockBytes, 2);
    if (header->version <= 4 || header->encoding != kEncodingRle ||
        header->bitsPerPixel != 8 || header->planes != 1) {
        return false;
    }
    return getMemoryFileByte(file) == kPaletteMarker;
}

// Decodes one scan line into row[0..width). Bytes past the width (padding up
// to bytesPerLine) are dropped, and a run reaching past the end of the line
// is cut there. Returns false once the data has run out: from then on every
// byte reads as -1, a run of 63 bytes of 0xFF, which the caller fills in
// directly instead of decoding it byte by byte.
bool decodeLine(MemoryFile* file, uint8_t* row, int32_t width, int32_t bytesPerLine) {
    int32_t i = 0;
    while (i < bytesPerLine) {
        if (file->position >= file->size) {
            const int32_t end = std::min(width, bytesPerLine);
            if (i < end) std::memset(row + i, 0xFF, static_cast<size_t>(end - i));
            return false;
        }
        const int c = getMemoryFileByte(file) & 0xFF;
        if ((c & 0xC0) == 0xC0) {
            const int32_t count = c & 0x3F;
            const uint8_t value = static_cast<uint8_t>(getMemoryFileByte(file) & 0xFF);
            const int32_t runEnd = std::min(i + count, bytesPerLine);
            const int32_t storeEnd = std::min(runEnd, width);
            if (i < storeEnd) std::memset(row + i, value, static_cast<size_t>(storeEnd - i));
            i = runEnd;
        } else {
            if (i < width) row[i] = static_cast<uint8_t>(c);
            ++i;
        }
    }
    return true;
}

}  // namespace

PcxSize readPcxSize(const char* name) {
    if (!name) return {};
    MemoryFilePtr file(openMemoryFile(name));
    if (!file) return {};
    PcxHeader header;
    if (!readHeader(file.get(), &header)) return {};
    if (header.manufacturer != kManufacturer || header.encoding != kEncodingRle) return {};
    if (!header.windowValid()) return {};
    return {header.width(), header.height()};
}

std::unique_ptr<uint8_t[]> readPcxPixels(const char* name) {
    if (!name) return nullptr;
    MemoryFilePtr file(openMemoryFile(name));
    if (!file) return nullptr;
    PcxHeader header;
    if (!readValidatedHeader(file.get(), &header) || !header.windowValid()) return nullptr;

    const int32_t width = header.width();
    const int32_t height = header.height();
    // Zero-filled: bytes a short bytesPerLine never reaches stay 0.
    std::unique_ptr<uint8_t[]> pixels(
        new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)]());
    if (!pixels) return nullptr;

    (void)seekMemoryFile(file.get(), kPcxHeaderBytes, 0);
    const int32_t bytesPerLine = header.bytesPerLine;
    const int32_t filled = std::clamp(bytesPerLine, 0, width);
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* row = pixels.get() + static_cast<size_t>(r) * static_cast<size_t>(width);
        if (!decodeLine(file.get(), row, width, bytesPerLine)) {
            // Past the end of the data every remaining line is 0xFF up to
            // bytesPerLine, exactly what decoding the -1 bytes would give.
            for (int32_t rest = r + 1; rest < height; ++rest) {
                std::memset(pixels.get() + static_cast<size_t>(rest) * static_cast<size_t>(width),
                            0xFF, static_cast<size_t>(filled));
            }
            break;
        }
    }
    return pixels;
}

std::unique_ptr<uint8_t[]> readPcxPalette(const char* name) {
    if (!name) return nullptr;
    MemoryFilePtr file(openMemoryFile(name));
    if (!file) return nullptr;
    PcxHeader header;
    if (!readValidatedHeader(file.get(), &header)) return nullptr;
    std::unique_ptr<uint8_t[]> palette(new (std::nothrow) uint8_t[kPcxPaletteBytes]);
    if (!palette) return nullptr;
    if (readMemoryFile(palette.get(), 1, kPcxPaletteBytes, file.get()) != kPcxPaletteBytes) {
        return nullptr;
    }
    return palette;
}

}  // namespace orv
