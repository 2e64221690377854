// "font.pcx" as the engine's font builder sees it: the PCX form (version 5,
// 8-bit, one plane, 32 x 3008, palette trailer), the background in the first
// pixel, and the glyph rectangles the builder derives (dropping each cell's
// last inked column and row) packing into one page without losing any
// visible ink.
#include <gtest/gtest.h>

#include <algorithm>

#include "image/pcx_reader.h"
#include "pictures_support.h"
#include "storage/memory_file.h"

namespace orv::test {
namespace {

constexpr int kCell = 32, kGlyphs = 94;

struct Rect {
    int minX = kCell, minY = kCell, maxX = -1, maxY = -1;
    int w() const { return maxX - minX; }  // the builder's width: last column dropped
    int h() const { return maxY - minY; }
};

class FontSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(contentStorage(), nullptr) << "no archive at " << archivePath();
        size_ = readPcxSize("font.pcx");
        pixels_ = readPcxPixels("font.pcx");
        palette_ = readPcxPalette("font.pcx");
        ASSERT_NE(pixels_, nullptr);
        ASSERT_NE(palette_, nullptr);
    }
    uint8_t pixel(int x, int y) const { return pixels_[size_t(y) * size_t(size_.width) + size_t(x)]; }
    bool visible(uint8_t index) const {
        return palette_[index * 3u] + palette_[index * 3u + 1] + palette_[index * 3u + 2] > 0;
    }
    Rect cellRect(int cell, uint8_t key) const {
        Rect r;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                if (pixel(x, cell * kCell + y) != key) {
                    r.minX = std::min(r.minX, x);
                    r.maxX = std::max(r.maxX, x);
                    r.minY = std::min(r.minY, y);
                    r.maxY = std::max(r.maxY, y);
                }
        return r;
    }

    PcxSize size_;
    std::unique_ptr<uint8_t[]> pixels_, palette_;
};

TEST_F(FontSheet, HeaderAndPaletteHaveTheFormTheReaderTakes) {
    EXPECT_EQ(size_.width, 32);
    EXPECT_EQ(size_.height, 3008);
    MemoryFile* file = openMemoryFile("font.pcx");
    ASSERT_NE(file, nullptr);
    uint8_t header[128] = {};
    ASSERT_EQ(readMemoryFile(header, 1, 128, file), 128);
    EXPECT_EQ(header[0], 10);  // manufacturer
    EXPECT_EQ(header[1], 5);   // version
    EXPECT_EQ(header[2], 1);   // run-length encoded
    EXPECT_EQ(header[3], 8);   // bits per pixel
    EXPECT_EQ(header[65], 1);  // planes
    EXPECT_EQ(header[66] | (header[67] << 8), 32);  // bytes per line
    ASSERT_EQ(seekMemoryFile(file, -769, 2), 0);
    EXPECT_EQ(getMemoryFileByte(file), 12);
    closeMemoryFile(file);

    EXPECT_EQ(pixel(0, 0), 255) << "the first pixel is background";
    EXPECT_EQ(palette_[255 * 3] + palette_[255 * 3 + 1] + palette_[255 * 3 + 2], 0) << "background black";
    // Ink in a few shades: more than two distinct visible colours.
    bool seen[256] = {};
    int shades = 0;
    for (int i = 0; i < size_.width * size_.height; ++i)
        if (visible(pixels_[size_t(i)]) && !seen[pixels_[size_t(i)]]) {
            seen[pixels_[size_t(i)]] = true;
            ++shades;
        }
    EXPECT_GE(shades, 4);
}

TEST_F(FontSheet, GlyphRectanglesKeepAllInkAndPackIntoOnePage) {
    const uint8_t key = pixel(0, 0);
    ASSERT_EQ(size_.height / size_.width, kGlyphs);
    std::vector<Rect> rects;
    int maxH = 0;
    for (int cell = 0; cell < kGlyphs; ++cell) {
        SCOPED_TRACE(testing::Message() << "character " << char(33 + cell));
        const Rect r = cellRect(cell, key);
        ASSERT_GE(r.maxX, 0) << "empty cell";
        EXPECT_GT(r.w(), 0);
        EXPECT_GT(r.h(), 0);
        maxH = std::max(maxH, r.h());
        // Every visible pixel survives the builder's cut.
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                if (visible(pixel(x, cell * kCell + y))) {
                    EXPECT_TRUE(x >= r.minX && x < r.minX + r.w() && y >= r.minY && y < r.minY + r.h())
                        << "ink at " << x << "," << y << " dropped";
                }
        rects.push_back(r);
    }
    EXPECT_EQ(maxH, 31);
    // The builder's shelf packing into 256 x 256 pages.
    int x = 1, row = 0, page = 0;
    for (const Rect& r : rects) {
        if (x + r.w() > 255) {
            x = 1;
            ++row;
            if ((row + 1) * maxH > 254) {
                ++page;
                row = 0;
            }
        }
        x += r.w() + 1;
    }
    EXPECT_EQ(page, 0);
    EXPECT_LE(row, 7);
}

TEST_F(FontSheet, GlyphsShareOneBaselineAndReadableWidths) {
    const uint8_t key = pixel(0, 0);
    // Every rectangle starts on the top row, so the builder's vertical
    // offset is 0 for all and the baseline is common; widths look like text.
    const Rect i = cellRect('i' - 33, key), m = cellRect('M' - 33, key), w = cellRect('W' - 33, key);
    for (int cell = 0; cell < kGlyphs; ++cell) EXPECT_EQ(cellRect(cell, key).minY, 0);
    EXPECT_LT(i.w(), m.w());
    EXPECT_GE(w.w(), 18);
    EXPECT_LE(w.w(), 30);
}

}  // namespace
}  // namespace orv::test
