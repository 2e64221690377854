// "font.pcx": the bitmap font picture. A 32-pixel-wide strip of 94 square
// cells for the character codes 33 to 126, 8-bit palettised, palette index
// 255 (black) as background, glyphs from the bold DejaVu face in a few
// shades per band of a top-to-bottom pink tint.
//
// The engine's font builder takes each cell's non-background pixels, drops
// the last inked column and row, and uses the rest as the glyph quad with
// its width as the pen advance. So every cell carries two spacer pixels in a
// black palette entry that is not the background: one at the pen origin on
// the top row and one at the pen advance (or just past ink that overhangs
// it, as in K and f) on the bottom row. The builder
// then keeps exactly the rows 0..30 and the columns from the pen origin to
// the advance, the glyphs share one baseline and the typographic spacing,
// and no visible ink is dropped. Text is drawn additively, so the black
// spacers show nothing.
#include <cstdio>

#include "generators.h"
#include "pcx_out.h"
#include "typeface.h"

namespace orv::gen {
namespace {

constexpr int kCell = 32;
constexpr int kFirstCode = 33, kLastCode = 126;
constexpr int kGlyphs = kLastCode - kFirstCode + 1;  // 94
constexpr uint8_t kBackground = 255;
constexpr uint8_t kSpacer = 0;
constexpr int kLevels = 8;  // coverage shades per tint band
constexpr int kBands = 8;   // tint bands from top to baseline
constexpr int kPenX = 2;    // pen origin column: room for a capital J's overhang; column 0 of cell 0 stays background

struct CellMetrics {
    int advance = 0;
    int inkRight = 0;               // relative to the pen, exclusive
    int inkTop = 0, inkBottom = 0;  // rows relative to the baseline (bottom exclusive)
};

// The same shelf packing the font builder does, on the rectangles this
// sheet produces (width = advance, height 31): true if they fit rows 0..7
// of one 256 x 256 page.
bool packsIntoOnePage(const std::vector<int>& widths) {
    const int rowHeight = kCell - 1;
    int x = 1, row = 0;
    for (int w : widths) {
        if (x + w > 255) {
            x = 1;
            ++row;
            if ((row + 1) * rowHeight > 254) return false;
        }
        x += w + 1;
    }
    return true;
}

// Pale pink at the cap line to a warm magenta at the baseline: the text is
// added to the picture, and this tint stays apart from the cyan hologram
// and the lamp-lit paper it scrolls over, and belongs to the dusk palette.
Rgb tint(int band) {
    const float t = float(band) / float(kBands - 1);
    return mix(rgb8(255, 228, 246), rgb8(255, 96, 196), t);
}

}  // namespace

bool makeFontSheet(ContentSink& sink) {
    Typeface face;
    if (!face.open(kBoldFontPath)) {
        std::fprintf(stderr, "orvgen: cannot open %s\n", kBoldFontPath);
        return false;
    }
    // The largest size whose glyphs fit the cell with their spacers and whose
    // rectangles pack into one page.
    int size = 30, baseline = 0;
    std::vector<CellMetrics> metrics(kGlyphs);
    for (; size >= 12; --size) {
        face.setPixelSize(size);
        int top = 0, bottom = 0;
        bool fits = true;
        std::vector<int> widths;
        for (int i = 0; i < kGlyphs; ++i) {
            Field scratch(4 * kCell, 4 * kCell);
            const GlyphBox box = face.drawChar(scratch, unsigned(kFirstCode + i), kCell, 2 * kCell);
            CellMetrics& m = metrics[size_t(i)];
            m.advance = box.advance;
            m.inkRight = box.right - kCell;
            m.inkTop = box.top - 2 * kCell;
            m.inkBottom = box.bottom - 2 * kCell;
            top = std::min(top, m.inkTop);
            bottom = std::max(bottom, m.inkBottom);
            // The right spacer stands at the advance, or just past ink
            // that overhangs it (K, f), and must stay inside the cell.
            const int right = std::max(m.advance, m.inkRight);
            if (box.left - kCell < -kPenX || kPenX + right > kCell - 1) fits = false;
            widths.push_back(right - std::min(0, box.left - kCell));
        }
        // Ink must stay in rows 0..30; row 31 holds the bottom spacer.
        if (bottom - top > kCell - 1) fits = false;
        if (fits && packsIntoOnePage(widths)) {
            baseline = -top + ((kCell - 1) - (bottom - top)) / 2;
            break;
        }
    }
    if (size < 12) {
        std::fprintf(stderr, "orvgen: no font size fits the cells\n");
        return false;
    }
    std::printf("orvgen: font set at %d pixels, baseline at row %d\n", size, baseline);
    face.setPixelSize(size);
    const int capTop = baseline - int(0.73f * float(size));

    const int width = kCell, height = kCell * kGlyphs;
    std::vector<uint8_t> indices(size_t(width) * size_t(height), kBackground);
    for (int i = 0; i < kGlyphs; ++i) {
        Field cell(kCell, kCell);
        face.drawChar(cell, unsigned(kFirstCode + i), kPenX, baseline);
        uint8_t* base = &indices[size_t(i) * kCell * kCell];
        for (int y = 0; y < kCell; ++y) {
            const int band = std::clamp((y - capTop) * kBands / std::max(1, baseline - capTop), 0, kBands - 1);
            for (int x = 0; x < kCell; ++x) {
                const int level = int(std::lround(cell.at(x, y) * float(kLevels)));
                if (level > 0) base[y * kCell + x] = uint8_t(1 + band * kLevels + (level - 1));
            }
        }
        base[0 * kCell + kPenX] = kSpacer;
        const CellMetrics& m = metrics[size_t(i)];
        base[(kCell - 1) * kCell + kPenX + std::max(m.advance, m.inkRight)] = kSpacer;
    }

    std::vector<uint8_t> palette(768, 0);
    for (int band = 0; band < kBands; ++band) {
        for (int level = 1; level <= kLevels; ++level) {
            const Rgb c = tint(band) * (float(level) / float(kLevels));
            const int index = 1 + band * kLevels + (level - 1);
            palette[size_t(index) * 3 + 0] = uint8_t(std::lround(clamp01(c.r) * 255.0f));
            palette[size_t(index) * 3 + 1] = uint8_t(std::lround(clamp01(c.g) * 255.0f));
            palette[size_t(index) * 3 + 2] = uint8_t(std::lround(clamp01(c.b) * 255.0f));
        }
    }
    // Entries 0 (spacer) and 255 (background) stay black.

    // Preview: the sheet as it will look, folded into rows of 16 cells.
    Picture preview(16 * kCell, ((kGlyphs + 15) / 16) * kCell);
    for (int i = 0; i < kGlyphs; ++i)
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const uint8_t p = indices[size_t(i) * kCell * kCell + size_t(y) * kCell + size_t(x)];
                Rgb c = rgb8(palette[p * 3u], palette[p * 3u + 1], palette[p * 3u + 2]);
                if (p == kSpacer) c = rgb8(255, 0, 0);
                preview.at((i % 16) * kCell + x, (i / 16) * kCell + y) = c;
            }
    sink.preview("font.pcx", preview);
    return sink.writeFile("font.pcx", encodePcx(indices, width, height, palette));
}

}  // namespace orv::gen
