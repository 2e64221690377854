// Font building: glyph rectangles without the last inked column and row,
// shelf packing into rows and pages, page pixels and their upload, and the
// process-wide font made from a stored picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "overlay/bitmap_font.h"
#include "overlay/text_motion.h"
#include "text_fixtures.h"

namespace orv {
namespace {

using test::FontStrip;

constexpr float kTexel = 1.0f / 256;

// A1R5G5B5 pixel of a level-0 page as the recording texture holds it.
uint16_t pagePixel(IDirectDrawSurface7* page, int x, int y) {
    const auto& bytes = static_cast<RecordingTexture*>(page)->levelData(0);
    const size_t at = (size_t(y) * 256 + x) * 2;
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

TEST(BitmapFontBuild, GlyphsDropLastInkedColumnAndRowAndPackSideBySide) {
    FontStrip s(8, 3);
    s.ink(0, 3, 2, 6, 5);      // columns 3..6, rows 2..5: a 3 x 3 glyph
    s.ink(1, 0, 0, 7, 3);      // rows 0..3 ...
    s.ink(1, 2, 7, 2, 7, 9);   // ... and a stray pixel in the cell's last row
    s.ink(2, 5, 4, 5, 4);      // a single pixel: nothing left of it
    RecordingDevice device;
    auto font = buildBitmapFont(&device, s.pixels.data(), s.palette.data(), s.width, s.height);

    ASSERT_EQ(font->glyphCount, 3);
    ASSERT_EQ(font->pageCount, 1);
    const Glyph& a = font->glyphs[0];
    EXPECT_EQ(a.page, 0);
    EXPECT_FLOAT_EQ(a.uLeft, 1 * kTexel);
    EXPECT_FLOAT_EQ(a.uRight, 4 * kTexel);
    EXPECT_FLOAT_EQ(a.vTop, 0);
    EXPECT_FLOAT_EQ(a.vBottom, 3 * kTexel);
    EXPECT_FLOAT_EQ(a.width, 3.0f / 8);
    EXPECT_FLOAT_EQ(a.height, 3.0f / 8);
    EXPECT_FLOAT_EQ(a.advance, a.width);
    EXPECT_FLOAT_EQ(a.offsetX, 0);
    EXPECT_FLOAT_EQ(a.offsetY, 2.0f / 8);

    // The stray last-row pixel widens the rectangle to row 7 but is itself
    // the dropped row: 7 wide, 7 high, gap of one after glyph 0.
    const Glyph& b = font->glyphs[1];
    EXPECT_FLOAT_EQ(b.uLeft, 5 * kTexel);
    EXPECT_FLOAT_EQ(b.uRight, 12 * kTexel);
    EXPECT_FLOAT_EQ(b.height, 7.0f / 8);
    EXPECT_FLOAT_EQ(font->glyphs[2].width, 0);
    EXPECT_FLOAT_EQ(font->glyphs[2].advance, 0);

    // Page pixels: ink opaque in its palette colour, background (the first
    // pixel's colour, here black) with alpha 0, the dropped row never copied.
    IDirectDrawSurface7* page = font->pages[0];
    ASSERT_NE(page, nullptr);
    const uint16_t ink1 = uint16_t(0x8000 | ((1 >> 3) << 10) | ((254 >> 3) << 5) | (0x40 >> 3));
    EXPECT_EQ(pagePixel(page, 1, 0), ink1);
    EXPECT_EQ(pagePixel(page, 3, 2), ink1);
    EXPECT_EQ(pagePixel(page, 4, 0), 0);   // the gap column
    EXPECT_EQ(pagePixel(page, 0, 0), 0);   // column 0 stays empty
    EXPECT_EQ(pagePixel(page, 5, 3), ink1);   // glyph 1, its row 3 ink
    EXPECT_EQ(pagePixel(page, 7, 6), 0);   // where the stray pixel would land unclipped
    EXPECT_EQ(font->clipLeft, 0);
    EXPECT_EQ(font->clipRight, 640);
    EXPECT_EQ(font->clipBottom, 480);
    EXPECT_EQ(font->motion, nullptr);
}

TEST(BitmapFontBuild, PageIsCreatedWithFullChainAndLevelsZeroToSevenFilled) {
    FontStrip s(8, 1);
    s.ink(0, 1, 1, 4, 4);
    RecordingDevice device;
    auto font = buildBitmapFont(&device, s.pixels.data(), s.palette.data(), s.width, s.height);
    EXPECT_EQ(device.log(),
              "CreateTexture(256, 256, 8, 9) -> tex#0\n"
              "UploadLevel(tex#0, 0)\nUploadLevel(tex#0, 1)\nUploadLevel(tex#0, 2)\n"
              "UploadLevel(tex#0, 3)\nUploadLevel(tex#0, 4)\nUploadLevel(tex#0, 5)\n"
              "UploadLevel(tex#0, 6)\nUploadLevel(tex#0, 7)\n");
}

TEST(BitmapFontBuild, BackgroundKeepsKeyColourWithAlphaZero) {
    FontStrip s(8, 1);
    s.palette[3 * 255] = 0xFF;  // key colour red
    s.ink(0, 1, 1, 4, 4);
    RecordingDevice device;
    auto font = buildBitmapFont(&device, s.pixels.data(), s.palette.data(), s.width, s.height);
    EXPECT_EQ(pagePixel(font->pages[0], 200, 200), 0x7C00);
    EXPECT_EQ(pagePixel(font->pages[0], 4, 0), 0x7C00);  // key pixels inside a glyph rectangle too
}

TEST(BitmapFontBuild, WrapsRowsAtColumn255AndStartsPagesPast254) {
    // 101-pixel cells inked 100 wide and 61 high: glyphs 99 x 60, two to a
    // row, four rows (bottom 240) to a page.
    FontStrip s(101, 9);
    for (int i = 0; i < 9; ++i) s.ink(i, 1, 1, 100, 61);
    RecordingDevice device;
    auto font = buildBitmapFont(&device, s.pixels.data(), s.palette.data(), s.width, s.height);
    ASSERT_EQ(font->glyphCount, 9);
    EXPECT_EQ(font->pageCount, 2);
    struct Place { int glyph, page, x, top; };
    for (const Place p : {Place{0, 0, 1, 0}, Place{1, 0, 101, 0}, Place{2, 0, 1, 60},
                          Place{7, 0, 101, 180}, Place{8, 1, 1, 0}}) {
        const Glyph& g = font->glyphs[p.glyph];
        SCOPED_TRACE(p.glyph);
        EXPECT_EQ(g.page, p.page);
        EXPECT_FLOAT_EQ(g.uLeft, p.x * kTexel);
        EXPECT_FLOAT_EQ(g.vTop, p.top * kTexel);
        EXPECT_FLOAT_EQ(g.vBottom, (p.top + 60) * kTexel);
    }
}

// The packing's exact limits: a glyph ending at column 255 stays on its row
// and one ending at 256 wraps; a row whose bottom, (row + 1) x maxH, is 254
// stays on the page and one at 255 starts a new page, though 256 would fit.
TEST(BitmapFontBuild, RowsAndPagesBreakAtTheirExactLimits) {
    struct Ink {
        int x0, y0, x1, y1;
    };
    struct Place {
        int glyph, page, x, top;
    };
    struct Case {
        const char* what;
        int side;
        std::vector<Ink> inks;
        std::vector<Place> places;
    } cases[] = {
        // 126 wide from x 1, then 127 wide from x 128: ends at 255.
        {"row ends at 255", 128, {{1, 1, 127, 10}, {0, 0, 127, 9}}, {{0, 0, 1, 0}, {1, 0, 128, 0}}},
        // 127 wide from x 1, then 127 wide from x 129 would end at 256.
        {"row would end at 256", 128, {{0, 1, 127, 10}, {0, 0, 127, 9}}, {{0, 0, 1, 0}, {1, 0, 1, 9}}},
        // 200-wide glyphs, one to a row; rows of 127: the second ends at 254.
        {"rows of 127", 255, {{1, 1, 201, 128}, {0, 0, 200, 127}, {0, 0, 200, 127}},
         {{0, 0, 1, 0}, {1, 0, 1, 127}, {2, 1, 1, 0}}},
        // Rows of 85: a third would end at 255.
        {"rows of 85", 255, {{1, 1, 201, 86}, {0, 0, 200, 85}, {0, 0, 200, 85}},
         {{0, 0, 1, 0}, {1, 0, 1, 85}, {2, 1, 1, 0}}},
        // Rows of 84: three fit (252), the fourth starts a page.
        {"rows of 84", 255, {{1, 1, 201, 85}, {0, 0, 200, 84}, {0, 0, 200, 84}, {0, 0, 200, 84}},
         {{0, 0, 1, 0}, {1, 0, 1, 84}, {2, 0, 1, 168}, {3, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontStrip strip(c.side, static_cast<int>(c.inks.size()));
        for (size_t i = 0; i < c.inks.size(); ++i)
            strip.ink(static_cast<int>(i), c.inks[i].x0, c.inks[i].y0, c.inks[i].x1, c.inks[i].y1);
        RecordingDevice device;
        auto font = buildBitmapFont(&device, strip.pixels.data(), strip.palette.data(), strip.width, strip.height);
        ASSERT_EQ(font->glyphCount, static_cast<int32_t>(c.inks.size()));
        for (const Place& p : c.places) {
            SCOPED_TRACE(p.glyph);
            const Glyph& g = font->glyphs[p.glyph];
            EXPECT_EQ(g.page, p.page);
            EXPECT_FLOAT_EQ(g.uLeft, p.x * kTexel);
            EXPECT_FLOAT_EQ(g.vTop, p.top * kTexel);
        }
    }
}

TEST(BitmapFontBuild, UnusablePicturesGiveNoGlyphsAndFailedPagesStayEmpty) {
    FontStrip s(8, 2);
    s.ink(0, 1, 1, 4, 4);
    s.ink(1, 1, 1, 4, 4);
    RecordingDevice device;
    struct Case { const char* what; const uint8_t* pixels; const uint8_t* palette; int w, h; };
    for (const Case c : {Case{"no pixels", nullptr, s.palette.data(), 8, 16},
                         Case{"no palette", s.pixels.data(), nullptr, 8, 16},
                         Case{"zero size", s.pixels.data(), s.palette.data(), 0, 0},
                         Case{"shorter than a cell", s.pixels.data(), s.palette.data(), 8, 7},
                         Case{"wider than a page row", s.pixels.data(), s.palette.data(), 256, 256}}) {
        SCOPED_TRACE(c.what);
        auto font = buildBitmapFont(&device, c.pixels, c.palette, c.w, c.h);
        EXPECT_EQ(font->glyphCount, 0);
        EXPECT_EQ(font->pageCount, 0);
        font->drawText(0, 0, 48, "AB");  // draws nothing, does not crash
    }

    device.failCreateTexture = true;
    auto noTexture = buildBitmapFont(&device, s.pixels.data(), s.palette.data(), 8, 16);
    EXPECT_EQ(noTexture->glyphCount, 2);
    ASSERT_EQ(noTexture->pageCount, 1);
    EXPECT_EQ(noTexture->pages[0], nullptr);

    device.failCreateTexture = false;
    device.failUpload = true;
    device.clearLog();
    auto noUpload = buildBitmapFont(&device, s.pixels.data(), s.palette.data(), 8, 16);
    EXPECT_EQ(noUpload->pages[0], nullptr);
    // The first failed level ends the filling and releases the texture.
    EXPECT_EQ(device.log().find("UploadLevel(tex#1, 1)"), std::string::npos);
}

TEST(BitmapFontBuild, EveryGlyphStaysInsideItsPageForAnyCellWidth) {
    // Random ink in strips from the narrowest to the widest packable cell;
    // a glyph reaching past a page edge would also trip the sanitizers.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const int side : {1, 2, 37, 128, 255}) {
        SCOPED_TRACE(side);
        const int cells = std::max(1, 4096 / side);
        FontStrip s(side, cells);
        for (int i = 0; i < cells; ++i) {
            const int x0 = int(next() >> 8) % side, y0 = int(next() >> 8) % side;
            const int x1 = x0 + int(next() >> 8) % (side - x0), y1 = y0 + int(next() >> 8) % (side - y0);
            if (i > 0 || x0 + y0 > 0) s.ink(i, x0, y0, x1, y1);
        }
        RecordingDevice device;
        device.logVertices = false;
        auto font = buildBitmapFont(&device, s.pixels.data(), s.palette.data(), s.width, s.height);
        ASSERT_EQ(font->glyphCount, cells);
        for (int i = 0; i < cells; ++i) {
            const Glyph& g = font->glyphs[i];
            EXPECT_LT(g.page, font->pageCount);
            EXPECT_GE(g.uLeft, g.width > 0 ? kTexel : 0);
            EXPECT_LE(g.uRight, 255 * kTexel);
            EXPECT_LE(g.vBottom, 254 * kTexel);
            EXPECT_LE(g.uLeft, g.uRight);
            EXPECT_LE(g.vTop, g.vBottom);
        }
    }
}

TEST(ProcessFont, CreatedFromStorageWithItsMotionsAndFreed) {
    const test::FontStrip strip = test::asciiStrip();
    test::MountedFiles files({{"font.pcx", test::encodePcx(strip)}});
    ASSERT_TRUE(files.mounted());
    RecordingDevice device;
    BitmapFont* font = createBitmapFont(&device, "font.pcx");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(processFont(), font);
    EXPECT_EQ(font->glyphCount, 94);
    EXPECT_EQ(font->device, &device);
    EXPECT_EQ((std::array{font->clipLeft, font->clipTop, font->clipRight, font->clipBottom}),
              (std::array{0, 0, 639, 479}));
    ASSERT_NE(processGreetingsMotion(), nullptr);
    ASSERT_NE(processCreditsMotion(), nullptr);
    EXPECT_EQ(font->motion, processGreetingsMotion());
    // Glyph 'A' as drawn from the picture: 1 + 32 % 4 = 1 pixel wide, 6 high.
    EXPECT_FLOAT_EQ(font->glyphs['A' - 33].width, 1.0f / 8);
    EXPECT_FLOAT_EQ(font->glyphs['A' - 33].height, 6.0f / 8);

    BitmapFont other;
    freeBitmapFont(&other);  // not the process font: nothing happens
    EXPECT_EQ(processFont(), font);
    freeBitmapFont(font);
    EXPECT_EQ(processFont(), nullptr);
    EXPECT_EQ(processCreditsMotion(), nullptr);
    EXPECT_EQ(processGreetingsMotion(), nullptr);

    // An absent picture still gives a font, with no glyphs.
    BitmapFont* empty = createBitmapFont(&device, "missing.pcx");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->glyphCount, 0);
    freeBitmapFont(empty);
}

TEST(ProcessFont, ShippedFontPacksIntoEightRowsOfOnePage) {
    const char* dir = std::getenv("ORV_BINARY_DIR");
    const std::string path = std::string(dir ? dir : ".") + "/content/font.pcx";
    std::ifstream in(path, std::ios::binary);
    if (!in) GTEST_SKIP() << "no generated font at " << path;
    const test::Bytes pcx{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    test::MountedFiles files({{"font.pcx", pcx}});
    ASSERT_TRUE(files.mounted());
    RecordingDevice device;
    BitmapFont* font = createBitmapFont(&device, "font.pcx");
    EXPECT_EQ(font->glyphCount, 94);
    EXPECT_EQ(font->pageCount, 1);
    float maxRowTop = 0;
    for (int i = 0; i < font->glyphCount; ++i) {
        const Glyph& g = font->glyphs[i];
        EXPECT_EQ(g.page, 0);
        EXPECT_FLOAT_EQ(g.advance, g.width);
        EXPECT_GT(g.width, 0) << "glyph " << i;
        maxRowTop = std::max(maxRowTop, g.vTop * 256);
    }
    // Rows are maxH = 31 apart; the last used row is at most row 7.
    EXPECT_LE(maxRowTop, 7 * 31);
    EXPECT_EQ(static_cast<int>(maxRowTop) % 31, 0);
    freeBitmapFont(font);
}

}  // namespace
}  // namespace orv
