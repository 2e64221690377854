// FreeType text rasterising; see typeface.h.
#include "typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orv::gen {

// The FreeType handles stay in this struct so that the header needs no FreeType include. A null
// face means nothing is open, and the other methods test for that before they use it.
struct Typeface::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Typeface::Typeface() : impl_(new Impl) { FT_Init_FreeType(&impl_->library); }

Typeface::~Typeface() {
    // The face belongs to the library, so it must go first: FT_Done_FreeType also destroys faces
    // still open, and releasing one afterwards would touch freed memory.
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

bool Typeface::open(const std::string& path) {
    if (!impl_->library) return false;
    if (impl_->face) {
        FT_Done_Face(impl_->face);
        impl_->face = nullptr;
    }
    return FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) == 0;
}

void Typeface::setPixelSize(int pixels) {
    // Width 0 tells FreeType to use the height for both. Without an open face the size is not
    // remembered, so call this after open().
    if (impl_->face) FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(pixels));
}

int Typeface::ascender() const { return impl_->face ? int(impl_->face->size->metrics.ascender >> 6) : 0; }
// FreeType metrics count 1/64 pixel and the descender is normally negative. The shift rounds down
// before the sign flips, so -200 becomes -4 and then 4.
int Typeface::descender() const { return impl_->face ? int(-(impl_->face->size->metrics.descender >> 6)) : 0; }

int Typeface::measure(const std::string& text, int spacing) const {
    FT_Face face = impl_->face;
    if (!face) return 0;
    // The pen adds up 1/64 pixels and is cut to whole pixels once, at the end: three advances of
    // 480 make 1440, or 22 pixels, where cutting each would give 21.
    long pen = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each byte is one character code. The cast keeps bytes above 127 from turning negative.
        const FT_UInt index = FT_Get_Char_Index(face, (unsigned char)text[i]);
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
            pen += k.x;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) pen += face->glyph->advance.x;
        if (i + 1 < text.size()) pen += long(spacing) * 64;
        previous = index;
    }
    return int(pen >> 6);
}

GlyphBox Typeface::drawChar(Field& target, unsigned code, int x, int baseline) const {
    GlyphBox box;
    FT_Face face = impl_->face;
    if (!face) return box;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return box;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    box.advance = int(slot->advance.x >> 6);
    // bitmap_top counts upwards from the baseline while rows count downwards: baseline 20 and
    // bitmap_top 12 put the first row at 8.
    const int ox = x + slot->bitmap_left, oy = baseline - slot->bitmap_top;
    // The box starts inside out, so the first inked pixel that lands in the target sets all four
    // sides.
    box.left = target.width;
    box.top = target.height;
    for (unsigned row = 0; row < bm.rows; ++row) {
        for (unsigned col = 0; col < bm.width; ++col) {
            const unsigned char value = bm.buffer[int(row) * bm.pitch + int(col)];
            if (!value) continue;
            const int tx = ox + int(col), ty = oy + int(row);
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            float& dst = target.at(tx, ty);
            dst = std::max(dst, float(value) / 255.0f);
            box.left = std::min(box.left, tx);
            box.top = std::min(box.top, ty);
            box.right = std::max(box.right, tx + 1);
            box.bottom = std::max(box.bottom, ty + 1);
            box.empty = false;
        }
    }
    // A space, or a glyph clipped away entirely, gets a zero box but keeps its advance.
    if (box.empty) box.left = box.top = 0;
    return box;
}

void Typeface::draw(Field& target, const std::string& text, int x, int baseline, int spacing) const {
    FT_Face face = impl_->face;
    if (!face) return;
    long pen = long(x) * 64;
    FT_UInt previous = 0;
    for (unsigned char c : text) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
            pen += k.x;
        }
        // drawChar loads the glyph into the face's shared slot, from which the next line takes the
        // advance, so the order matters.
        drawChar(target, c, int(pen >> 6), baseline);
        pen += face->glyph->advance.x + long(spacing) * 64;
        previous = index;
    }
}

}  // namespace orv::gen
