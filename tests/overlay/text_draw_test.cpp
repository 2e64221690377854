// drawText on the recording device: quad corners and texture coordinates,
// layout of spaces and line feeds independent of the motion, clipping and
// cutting at the ClipRect, characters that draw nothing, and a golden call
// log of one string.
#include <gtest/gtest.h>

#include <vector>

#include "overlay/bitmap_font.h"
#include "overlay/text_motion.h"
#include "text_fixtures.h"

namespace orv {
namespace {

using test::DrawnQuad;
using test::QuadDevice;

// A hand-made font: every glyph half a cell wide and a whole cell high,
// glyph i at u = i / 128 .. (i + 0.5) / 128, v = 0 .. 0.25 on page 0; page
// 1 has no texture and holds '~'.
struct HandFont {
    QuadDevice device;
    BitmapFont font;
    IDirectDrawSurface7* page0 = nullptr;

    HandFont() {
        EXPECT_GE(device.CreateTexture(256, 256, D3DX_SF_A1R5G5B5, 1, &page0), 0);
        font.device = &device;
        font.pageCount = 2;
        font.pages = std::make_unique<IDirectDrawSurface7*[]>(2);
        font.pages[0] = page0;
        font.pages[1] = nullptr;
        font.glyphCount = 94;
        font.glyphs = std::make_unique<Glyph[]>(94);
        for (int i = 0; i < 94; ++i) {
            Glyph& g = font.glyphs[i];
            g.page = i == '~' - 33 ? 1 : 0;
            g.uLeft = i / 128.0f;
            g.uRight = (i + 0.5f) / 128.0f;
            g.vTop = 0;
            g.vBottom = 0.25f;
            g.width = g.advance = 0.5f;
            g.height = 1.0f;
            g.offsetY = 0.125f;
        }
        font.setClipRect(0, 0, 639, 479);
        device.clearLog();
    }
};

// Records what drawText hands it, and moves every quad by a fixed amount.
class ProbeMotion : public TextMotion {
public:
    void begin(int32_t now) override { begun.push_back(now); }
    void apply(int index, char character, float& x, float& y, float& size) override {
        indices.push_back(index);
        characters.push_back(character);
        x += dx;
        y += dy;
        size *= scale;
    }
    float dx = 0, dy = 0, scale = 1;
    std::vector<int32_t> begun;
    std::vector<int> indices;
    std::string characters;
};

void expectCorners(const DrawnQuad& q, float x0, float y0, float x1, float y1) {
    EXPECT_FLOAT_EQ(q.v[0].sx, x0);
    EXPECT_FLOAT_EQ(q.v[0].sy, y0);
    EXPECT_FLOAT_EQ(q.v[1].sx, x1);
    EXPECT_FLOAT_EQ(q.v[1].sy, y0);
    EXPECT_FLOAT_EQ(q.v[2].sx, x0);
    EXPECT_FLOAT_EQ(q.v[2].sy, y1);
    EXPECT_FLOAT_EQ(q.v[3].sx, x1);
    EXPECT_FLOAT_EQ(q.v[3].sy, y1);
}

TEST(DrawText, QuadsFollowThePenWithSpacesHalfASize) {
    HandFont h;
    h.font.drawText(10, 20, 48, "A B");
    ASSERT_EQ(h.device.quads.size(), 2u);
    // A: 24 wide (0.5 x 48), 48 high, 6 below the line top.
    expectCorners(h.device.quads[0], 10, 26, 34, 74);
    // The B starts 24 after the end of the A's advance.
    expectCorners(h.device.quads[1], 58, 26, 82, 74);
    const DrawnQuad& a = h.device.quads[0];
    EXPECT_FLOAT_EQ(a.v[0].tu, ('A' - 33) / 128.0f);
    EXPECT_FLOAT_EQ(a.v[1].tu, ('A' - 33 + 0.5f) / 128.0f);
    EXPECT_FLOAT_EQ(a.v[0].tv, 0);
    EXPECT_FLOAT_EQ(a.v[3].tv, 0.25f);
    for (const D3DTLVERTEX& v : a.v) {
        EXPECT_EQ(v.sz, 0);
        EXPECT_EQ(v.rhw, 1);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(a.texture, h.page0);
}

TEST(DrawText, GoldenCallLogOfOneString) {
    HandFont h;
    h.font.drawText(0, 0, 16, "!~");
    EXPECT_EQ(h.device.log(),
              "SetTexture(0, tex#0)\n"
              "DrawPrimitive(5, 0x1C4, 4, 0) v=[(0.0000 2.0000 0.0000 1.0000 #FFFFFFFF 0.0000 0.0000), "
              "(8.0000 2.0000 0.0000 1.0000 #FFFFFFFF 0.0039 0.0000), "
              "(0.0000 18.0000 0.0000 1.0000 #FFFFFFFF 0.0000 0.2500), "
              "(8.0000 18.0000 0.0000 1.0000 #FFFFFFFF 0.0039 0.2500)]\n"
              "SetTexture(0, null)\n"
              "DrawPrimitive(5, 0x1C4, 4, 0) v=[(8.0000 2.0000 0.0000 1.0000 #FFFFFFFF 0.7266 0.0000), "
              "(16.0000 2.0000 0.0000 1.0000 #FFFFFFFF 0.7305 0.0000), "
              "(8.0000 18.0000 0.0000 1.0000 #FFFFFFFF 0.7266 0.2500), "
              "(16.0000 18.0000 0.0000 1.0000 #FFFFFFFF 0.7305 0.2500)]\n");
}

TEST(DrawText, MotionMovesQuadsButNotTheLayout) {
    HandFont h;
    ProbeMotion motion;
    motion.dx = 1000;  // far off to the right: nothing drawn, pen unaffected
    motion.dy = -7;
    motion.scale = 2;
    h.font.setMotion(&motion);
    h.font.setTime(1234);
    h.font.drawText(10, 20, 48, "A\nB\x01\xC4 C");
    EXPECT_TRUE(h.device.quads.empty());
    // Every character counts in the index; only glyphs reach the motion.
    EXPECT_EQ(motion.indices, (std::vector<int>{0, 2, 6}));
    EXPECT_EQ(motion.characters, "ABC");
    EXPECT_EQ(motion.begun, (std::vector<int32_t>{1234}));

    motion.dx = 5;
    h.device.quads.clear();
    h.font.drawText(10, 20, 48, "A\nB\x01\xC4 C");
    ASSERT_EQ(h.device.quads.size(), 3u);
    // Doubled size from the moved corner; B back at x one line lower; the
    // control and high characters advance nothing, the space half a size.
    expectCorners(h.device.quads[0], 15, 19, 63, 115);
    expectCorners(h.device.quads[1], 15, 67, 63, 163);
    expectCorners(h.device.quads[2], 15 + 24 + 24, 67, 63 + 48, 163);
}

TEST(DrawText, EmptyStringBeginsTheMotionAndDrawsNothing) {
    HandFont h;
    ProbeMotion motion;
    h.font.setMotion(&motion);
    h.font.drawText(0, 0, 48, "");
    h.font.drawText(0, 0, 48, nullptr);
    EXPECT_EQ(motion.begun.size(), 2u);
    EXPECT_EQ(h.device.log(), "");
}

TEST(DrawText, QuadsCrossingTheClipRectAreCutWithTheirTextureCoordinates) {
    const float u0 = ('A' - 33) / 128.0f, du = 0.5f / 128.0f;
    struct Case {
        const char* what;
        float x, y;           // pen; the quad is 24 x 48 from (x, y + 6)
        float cx0, cy0, cx1, cy1;
        float tu0, tv0, tu1, tv1;
    };
    // ClipRect (100, 100)-(300, 200).
    const Case cases[] = {
        {"inside", 150, 120, 150, 126, 174, 174, u0, 0, u0 + du, 0.25f},
        {"half left", 88, 120, 100, 126, 112, 174, u0 + 0.5f * du, 0, u0 + du, 0.25f},
        {"quarter top", 150, 82, 150, 100, 174, 136, u0, 0.25f * 0.25f, u0 + du, 0.25f},
        {"right", 294, 120, 150 + 144, 126, 300, 174, u0, 0, u0 + 0.25f * du, 0.25f},
        {"bottom", 150, 170, 150, 176, 174, 200, u0, 0, u0 + du, 0.25f * 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandFont h;
        h.font.setClipRect(100, 100, 300, 200);
        h.font.drawText(c.x, c.y, 48, "A");
        ASSERT_EQ(h.device.quads.size(), 1u);
        const DrawnQuad& q = h.device.quads[0];
        expectCorners(q, c.cx0, c.cy0, c.cx1, c.cy1);
        EXPECT_NEAR(q.v[0].tu, c.tu0, 1e-7);
        EXPECT_NEAR(q.v[0].tv, c.tv0, 1e-7);
        EXPECT_NEAR(q.v[3].tu, c.tu1, 1e-7);
        EXPECT_NEAR(q.v[3].tv, c.tv1, 1e-7);
    }
    // Wholly outside (above, left, right, below; touching an edge counts as
    // outside): no call at all.
    HandFont h;
    h.font.setClipRect(100, 100, 300, 200);
    for (const auto& xy : {std::array{150.f, 46.f}, std::array{76.f, 120.f}, std::array{300.f, 120.f},
                              std::array{150.f, 194.f}})
        h.font.drawText(xy[0], xy[1], 48, "A");
    EXPECT_EQ(h.device.log(), "");
}

}  // namespace
}  // namespace orv
