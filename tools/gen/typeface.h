// Text rasterising with FreeType for the logos and the bitmap font: loads a
// TrueType face and draws strings as anti-aliased coverage into a Field.
// Layout is one line, left to right, with the face's advances and kerning.
#pragma once

#include <string>

#include "raster.h"

namespace orv::gen {

struct GlyphBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // inked pixels, right/bottom exclusive
    int advance = 0;                                // pen advance in pixels
    bool empty = true;
};

class Typeface {
public:
    Typeface();
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // false if FreeType cannot open the file.
    [[nodiscard]] bool open(const std::string& path);
    void setPixelSize(int pixels);

    // Width in pixels of the string's advances (with extra spacing between
    // characters) at the current size.
    int measure(const std::string& text, int spacing = 0) const;
    // Adds the coverage (0..1, combined by max) of the string with its pen
    // starting at x and its baseline at y.
    void draw(Field& target, const std::string& text, int x, int baseline, int spacing = 0) const;
    // Draws one character code and reports its inked box relative to the
    // target (pen at x, baseline at y).
    GlyphBox drawChar(Field& target, unsigned code, int x, int baseline) const;
    int ascender() const;   // pixels above the baseline
    int descender() const;  // pixels below the baseline (positive)

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace orv::gen
