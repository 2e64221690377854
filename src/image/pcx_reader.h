// PCX reader: decodes 8-bit palettised, run-length encoded PCX pictures
// (version 5, 256-colour palette at the end) from the process-wide storage.
// Three independent operations give the size, the pixel indices and the
// palette; each opens and decodes the stored file afresh. The reader builds
// no Image: callers combine indices and palette themselves. Main thread
// (or any one thread at a time: nothing is shared between calls).
#pragma once

#include <cstdint>
#include <memory>

namespace orv {

struct PcxSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Bytes of the palette block at the end of the file: the marker 12 and 256
// red, green, blue triples.
constexpr int32_t kPcxPaletteBytes = 768;
constexpr int32_t kPcxHeaderBytes = 128;

// Width and height from the header window. Both 0 if the name is absent or
// null, the file is shorter than its header, its manufacturer is not 10, its
// encoding is not 1, or the window is empty or wider or taller than
// kMaxPictureSide. Versions, bit depth and the palette are not looked at.
[[nodiscard]] PcxSize readPcxSize(const char* name);

// width x height palette indices, row-major, top row first, no row padding;
// null if the name is absent or the file fails the pixel/palette validity
// test (version > 4, encoding 1, 8 bits, 1 plane, marker 12 at 769 bytes
// before the end, at least header + palette long) whose window is also
// valid as for readPcxSize. Row bytes that no decoded byte reaches (bytesPerLine below
// the width) are 0. The caller owns the buffer.
[[nodiscard]] std::unique_ptr<uint8_t[]> readPcxPixels(const char* name);

// The 768-byte palette (256 x red, green, blue), or null under the same
// validity test as readPcxPixels (the window is not looked at). The caller
// owns the buffer.
[[nodiscard]] std::unique_ptr<uint8_t[]> readPcxPalette(const char* name);

}  // namespace orv
