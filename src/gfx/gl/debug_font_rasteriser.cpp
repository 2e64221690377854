// The debug text's atlas made with FreeType from a font file: each glyph is
// rendered at its pen position in its cell (a cell is the font's line
// height by its widest advance), clipped to the cell.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "gfx/gl/debug_font_atlas.h"

#include <utility>

namespace orv::gl {

// Builds the atlas in a local object and moves it into `out` as the last step, so every failure
// leaves `out` empty. The FreeType library and face live only for this call, and each exit after a
// successful initialisation releases the face before the library. The face's scaled metrics set
// the cell size and baseline, then each code's bitmap is copied pixel by pixel into its cell.
bool loadDebugFontAtlas(const char* fontPath, DebugFontAtlas& out) {
    out = DebugFontAtlas{};
    FT_Library library = nullptr;
    if (!fontPath || FT_Init_FreeType(&library)) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath, 0, &face) || FT_Set_Pixel_Sizes(face, 0, kDebugFontPixelSize)) {
        // The face is null when opening failed, but open when only setting the size failed.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }
    DebugFontAtlas atlas;
    // These metrics are in 1/64 pixel, so 832 >> 6 gives 13.
    atlas.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    atlas.cellHeight = static_cast<int>(face->size->metrics.height >> 6);
    atlas.cellWidth = static_cast<int>(face->size->metrics.max_advance >> 6);
    const bool usable = atlas.cellWidth > 0 && atlas.cellHeight > 0 && atlas.cellWidth <= 256 &&
                        atlas.cellHeight <= 256;
    if (usable) {
        const int atlasWidth = atlas.cellWidth * kDebugFontColumns;
        atlas.pixels.assign(
            static_cast<size_t>(atlasWidth) * atlas.cellHeight * kDebugFontRows, 0);
        for (int code = kDebugFontFirst; code < kDebugFontFirst + kDebugFontColumns * kDebugFontRows;
             ++code) {
            // A code that fails to load keeps its zeroed cell and so shows as blank.
            if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face->glyph;
            // Code 65 has index 33, hence column 1, row 2.
            const int cellX = ((code - kDebugFontFirst) % kDebugFontColumns) * atlas.cellWidth;
            const int cellY = ((code - kDebugFontFirst) / kDebugFontColumns) * atlas.cellHeight;
            for (int row = 0; row < static_cast<int>(g->bitmap.rows); ++row) {
                // bitmap_top counts upwards from the baseline: with ascent 12 and bitmap_top 9,
                // the first row lands on y = 3.
                const int y = atlas.ascent - g->bitmap_top + row;
                if (y < 0 || y >= atlas.cellHeight) continue;
                for (int col = 0; col < static_cast<int>(g->bitmap.width); ++col) {
                    const int x = g->bitmap_left + col;
                    if (x < 0 || x >= atlas.cellWidth) continue;
                    // Clipping keeps this write out of neighbouring cells; pitch, not width, steps
                    // between bitmap rows.
                    atlas.pixels[static_cast<size_t>(cellY + y) * atlasWidth + cellX + x] =
                        g->bitmap.buffer[row * g->bitmap.pitch + col];
                }
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!usable) return false;
    out = std::move(atlas);
    return true;
}

}  // namespace orv::gl
