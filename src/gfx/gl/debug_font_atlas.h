// The debug text's glyphs: printable ASCII (codes 32 to 127) in a grid of
// 16 x 6 equal cells, one byte of coverage per pixel, rows top down. The
// desktop makes it with FreeType from a font file when the back end starts;
// the web build has no font rasteriser and compiles in the same atlas, made
// by the native build (tools/fontatlas) from the same file at the same size.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::gl {

struct DebugFontAtlas {
    int cellWidth = 0, cellHeight = 0;
    int ascent = 0;  // pixels from a cell's top to the baseline
    std::vector<uint8_t> pixels;  // (cellWidth * 16) x (cellHeight * 6)
};

inline constexpr int kDebugFontColumns = 16, kDebugFontRows = 6, kDebugFontFirst = 32;
inline constexpr int kDebugFontPixelSize = 13;

// Fills `out` with the glyphs of the font at fontPath at kDebugFontPixelSize.
// False (out left empty) when the font cannot be read. A build with a
// compiled-in atlas ignores fontPath.
[[nodiscard]] bool loadDebugFontAtlas(const char* fontPath, DebugFontAtlas& out);

}  // namespace orv::gl
