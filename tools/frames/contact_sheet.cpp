// Tile layout, box-filter shrinking and a 3 x 5 dot font for the labels;
// see contact_sheet.h.
#include "contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orv::frames {
namespace {

// Lays frames out as a grid of equal tiles on one sheet. composeSheet fixes the tile and sheet
// sizes first, then fills each tile with a shrunken picture or a grey box and draws the frame
// number last, so that it lies on top. Rectangles and label dots are clipped to the sheet, but
// shrinkInto is not and relies on the computed layout.
constexpr int kGap = 2;

// Rows of three dots, top first, bit 2 the left dot.
struct DotGlyph {
    char c;
    unsigned char rows[5];
};
// For example, '7' is a full row (7), the right dot (1), then the middle dot (2) three times.
constexpr DotGlyph kDots[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'-', {0, 0, 7, 0, 0}}, {'m', {5, 7, 7, 5, 5}},
    {'i', {2, 0, 2, 2, 2}}, {'s', {3, 4, 2, 1, 6}}, {'n', {6, 5, 5, 5, 5}}, {'g', {7, 4, 5, 5, 7}},
};

const DotGlyph* glyphOf(char c) {
    for (const DotGlyph& g : kDots)
        if (g.c == c) return &g;
    return nullptr;
}

void fillRect(RgbPicture& p, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
    // A rectangle wholly outside ends up with its start at or past its end, so nothing is drawn.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, p.width), y1 = std::min(y1, p.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* d = p.at(x, y);
            d[0] = r, d[1] = g, d[2] = b;
        }
}

// Box filter from the whole source into a w x h rectangle at (ox, oy).
void shrinkInto(RgbPicture& dst, int ox, int oy, int w, int h, const RgbPicture& src) {
    for (int ty = 0; ty < h; ++ty) {
        // Neighbouring tile rows share a bound, so shrinking skips no source row: 480 rows into
        // 180 gives 0-1, then 2-4. The max keeps at least one row when the source is smaller than
        // the tile, which also keeps n above zero.
        const int sy0 = ty * src.height / h, sy1 = std::max(sy0 + 1, (ty + 1) * src.height / h);
        for (int tx = 0; tx < w; ++tx) {
            const int sx0 = tx * src.width / w, sx1 = std::max(sx0 + 1, (tx + 1) * src.width / w);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    const uint8_t* s = src.at(sx, sy);
                    sum[0] += s[0], sum[1] += s[1], sum[2] += s[2];
                }
            const unsigned n = unsigned((sy1 - sy0) * (sx1 - sx0));
            uint8_t* d = dst.at(ox + tx, oy + ty);
            // Adding n / 2 rounds to nearest: a sum of 11 over 4 pixels gives 3, not 2.
            for (int k = 0; k < 3; ++k) d[k] = uint8_t((sum[k] + n / 2) / n);
        }
    }
}

}  // namespace

void drawLabel(RgbPicture& sheet, int x, int y, const char* text, int scale) {
    const int n = static_cast<int>(std::strlen(text));
    // Each character takes three dots and a blank one, plus a one-dot margin: three digits at
    // scale 2 give a box of 26 x 14 pixels.
    fillRect(sheet, x, y, x + (n * 4 + 1) * scale, y + 7 * scale, 0, 0, 0);
    for (int i = 0; i < n; ++i) {
        const DotGlyph* g = glyphOf(text[i]);
        // An unknown character leaves its cell blank, since positions follow from i.
        if (!g) continue;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g->rows[row] & (4 >> col)) {
                    const int px = x + (1 + i * 4 + col) * scale, py = y + (1 + row) * scale;
                    fillRect(sheet, px, py, px + scale, py + scale, 255, 255, 255);
                }
    }
}

RgbPicture composeSheet(const std::vector<SheetTile>& tiles, int columns, int tileWidth) {
    if (tiles.empty() || columns < 1 || tileWidth < 8) return {};
    int aspectW = 4, aspectH = 3;
    for (const SheetTile& t : tiles)
        if (t.picture && t.picture->width > 0) {
            // The first usable picture sets the shape for all tiles; one of another aspect is
            // stretched to fit.
            aspectW = t.picture->width, aspectH = t.picture->height;
            break;
        }
    const int tileHeight = std::max(1, tileWidth * aspectH / aspectW);
    const int cols = std::min<int>(columns, static_cast<int>(tiles.size()));
    // Rounds up: 7 tiles in 3 columns need 3 rows.
    const int rows = (static_cast<int>(tiles.size()) + cols - 1) / cols;
    RgbPicture sheet(cols * tileWidth + (cols + 1) * kGap, rows * tileHeight + (rows + 1) * kGap);
    const int scale = tileWidth >= 240 ? 3 : 2;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int x = kGap + static_cast<int>(i % size_t(cols)) * (tileWidth + kGap);
        const int y = kGap + static_cast<int>(i / size_t(cols)) * (tileHeight + kGap);
        const RgbPicture* p = tiles[i].picture;
        if (p && p->width > 0 && p->height > 0) {
            shrinkInto(sheet, x, y, tileWidth, tileHeight, *p);
        } else {
            fillRect(sheet, x, y, x + tileWidth, y + tileHeight, 40, 40, 40);
            // Starts below the frame number, whose box is 7 dots high.
            drawLabel(sheet, x + 2 * scale, y + 10 * scale, "missing", scale);
        }
        char label[16];
        std::snprintf(label, sizeof label, "%d", tiles[i].frame);
        drawLabel(sheet, x, y, label, scale);
    }
    return sheet;
}

}  // namespace orv::frames
