// The text layer over demo time: which greetings name (or none) each frame
// shows, the blend factors set on every call, the credits' switch to their
// motion and their scroll position (also when a run starts part-way), the
// shape of the texts, and no heap allocation per frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/timeline.h"
#include "overlay/bitmap_font.h"
#include "overlay/greetings_credits.h"
#include "overlay/text_layer.h"
#include "overlay/text_motion.h"
#include "support/alloc_counter.h"
#include "text_fixtures.h"

namespace orv {
namespace {

using test::QuadDevice;

// The process-wide font built from an 8 x 8 strip of all 94 glyphs.
class TextLayerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files_.mounted());
        font_ = createBitmapFont(&device_, "font.pcx");
        ASSERT_EQ(font_->glyphCount, 94);
        resetTextLayer();
    }
    void TearDown() override {
        freeBitmapFont(processFont());
        resetTextLayer();
    }
    // Runs the layer for one frame and gives back what it spelled.
    std::string frame(int32_t time, int32_t frameNumber) {
        device_.quads.clear();
        device_.SetRenderState(D3DRENDERSTATE_SRCBLEND, 0);
        device_.SetRenderState(D3DRENDERSTATE_DESTBLEND, 0);
        textLayer(&device_, time, frameNumber);
        EXPECT_EQ(device_.renderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
        EXPECT_EQ(device_.renderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
        return test::spelled(*font_, device_.quads);
    }

    test::MountedFiles files_{{{"font.pcx", test::encodePcx(test::asciiStrip())}}};
    QuadDevice device_;
    BitmapFont* font_ = nullptr;
};

TEST_F(TextLayerTest, GreetingsNamesByTheirSlots) {
    font_->setMotion(nullptr);  // layout positions only: every letter on screen
    struct Case { int32_t time, frame; int name; };  // name -1: nothing drawn
    const Case cases[] = {
        {109560, 2739, -1},
        {109600, 2740, 0},
        {110639, 2765, 0},
        {110640, 2766, 1},
        {109600 + 17 * 1040, 2740 + 17 * 26, 17},
        {128319, 3207, 17},
        {128320, 3208, -1},  // slots 18 and 19: window open, no name
        {130239, 3255, -1},
        {130240, 3256, -1},
        {150000, 3750, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(frame(c.time, c.frame), c.name < 0 ? "" : kGreetings[c.name]);
    }
}

TEST_F(TextLayerTest, GreetingsRiseWithTheirMotion) {
    ASSERT_EQ(font_->motion, processGreetingsMotion());
    // Mid-slot: at the layout place apart from the wobble, all of it shown.
    EXPECT_EQ(frame(110119, 2752), kGreetings[0]);
    for (const test::DrawnQuad& q : device_.quads) EXPECT_LT(q.v[0].sy, 380 + 6 + 31);
    // Slot start: a hundred pixels lower, at the bottom edge.
    frame(109600, 2740);
    for (const test::DrawnQuad& q : device_.quads) EXPECT_GT(q.v[0].sy, 380 + 6 + 100 - 31);
}

TEST_F(TextLayerTest, CreditsSwitchMotionOnceAndScrollFromAFixedStart) {
    frame(174800, 4370);
    EXPECT_EQ(font_->motion, processGreetingsMotion());
    frame(174840, 4371);
    EXPECT_EQ(font_->motion, processCreditsMotion());

    // Without motion, 7440 ms in: the block's top at 480 - 7440 / 15 = -16.
    font_->setMotion(nullptr);
    const std::string shown = frame(182280, 4557);
    // The letters of lines 0 to 10; line 10 (top at 470) is cut at the
    // bottom, so only lines 0 to 9 can be read back from their quads.
    std::string upToLine9, upToLine10;
    int line = 0;
    for (const char* p = kCreditsText; *p && line <= 10; ++p) {
        if (*p == '\n') ++line;
        else if (*p != ' ') (line <= 9 ? upToLine9 : upToLine10).push_back(*p);
    }
    upToLine10 = upToLine9 + upToLine10;
    EXPECT_EQ(shown.substr(0, upToLine9.size()), upToLine9);
    EXPECT_EQ(shown.size(), upToLine10.size());
    ASSERT_FALSE(device_.quads.empty());
    const test::DrawnQuad& c = device_.quads[0];  // the C of the first heading, cut at the top
    EXPECT_NEAR(c.v[2].sy, -16 + 6 + 36, 1e-3);
    EXPECT_FLOAT_EQ(c.v[0].sy, 0);
}

TEST_F(TextLayerTest, CreditsStartedLateAreWhereAFullRunHasThem) {
    frame(174840, 4371);
    frame(182280, 4557);
    const std::vector<test::DrawnQuad> fullRun = device_.quads;
    resetTextLayer();
    font_->setMotion(processGreetingsMotion());
    frame(182280, 4557);  // first call of the credits, as after a start-part seek
    ASSERT_EQ(device_.quads.size(), fullRun.size());
    for (size_t i = 0; i < fullRun.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(device_.quads[i].v[k].sx, fullRun[i].v[k].sx);
            EXPECT_EQ(device_.quads[i].v[k].sy, fullRun[i].v[k].sy);
        }
}

// The rows the layer reports for a frame hold every quad it draws there,
// motions included, so a check of the picture that looks past the text
// misses none of it.
TEST_F(TextLayerTest, ReportedRowsHoldEveryQuad) {
    int framesWithText = 0;
    for (int32_t f = kGreetingsFirstFrame - 3; f < kDemoFrameCount; f += 2) {
        if (f > kGreetingsEndFrame + 3 && f < kCreditsFirstFrame - 3) continue;
        const int32_t t = f * kFrameMs;
        frame(t, f);
        int top = -1, bottom = -1;
        textLayerRows(t, f, &top, &bottom);
        if (device_.quads.empty()) continue;
        ++framesWithText;
        for (const auto& quad : device_.quads)
            for (const auto& corner : quad.v) {
                EXPECT_GE(corner.sy, top - 0.01f) << "frame " << f;  // clipping rounds
                EXPECT_LE(corner.sy, bottom + 0.01f) << "frame " << f;
            }
    }
    EXPECT_GT(framesWithText, 400);
    int top = -1, bottom = -1;
    textLayerRows(1000 * kFrameMs, 1000, &top, &bottom);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 0);
}

TEST_F(TextLayerTest, NoHeapAllocationPerFrame) {
    test::NullDevice null;
    font_->device = &null;
    textLayer(&null, 110000, 2750);
    textLayer(&null, 180000, 4500);
    font_->setMotion(processGreetingsMotion());
    resetTextLayer();
    test::AllocationScope scope;
    for (int32_t f = 0; f < kDemoFrameCount; ++f) textLayer(&null, f * kFrameMs, f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(null.draws, 0);
}

TEST(TextLayer, WithoutAFontDoesNothing) {
    ASSERT_EQ(processFont(), nullptr);
    RecordingDevice device;
    textLayer(&device, 110000, 2750);
    EXPECT_EQ(device.log(), "");
}

TEST(GreetingsCredits, TextsHaveTheirShape) {
    for (const char* name : kGreetings) {
        const size_t n = std::strlen(name);
        EXPECT_GE(n, 3u) << name;
        EXPECT_LE(n, 10u) << name;
        for (const char* p = name; *p; ++p) EXPECT_TRUE(*p > 32 && *p < 127) << name;
    }
    std::vector<std::string> lines(1);
    for (const char* p = kCreditsText; *p; ++p) {
        if (*p == '\n') lines.emplace_back();
        else lines.back().push_back(*p);
    }
    ASSERT_EQ(lines.size(), size_t(kCreditsLineCount));
    const std::pair<const char*, int> sections[] = {
        {"CODE", 2}, {"GRAPHICS", 5}, {"MUSIC", 1}, {"SOUND EFFECTS", 2}, {"DESIGN", 6}};
    size_t at = 0;
    for (const auto& [heading, count] : sections) {
        EXPECT_EQ(lines[at++], heading);
        for (int i = 0; i < count; ++i, ++at) {
            EXPECT_EQ(lines[at].rfind("     ", 0), 0u) << lines[at];
            EXPECT_NE(lines[at][5], ' ') << lines[at];
        }
    }
    EXPECT_EQ(lines[at++], "");
    EXPECT_EQ(lines[at].rfind("www.example", 0), 0u);
}

}  // namespace
}  // namespace orv
