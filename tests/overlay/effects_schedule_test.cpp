// The overlay schedule: its shape as data, the row and alpha due at a time
// (window edges, rows that meet, late starts), the forward-only cursor, and
// the texture coordinates of jittered and scrolling overlays.
#include <gtest/gtest.h>

#include "overlay/overlay_schedule.h"

namespace orv {
namespace {

// The 28 rows as the schedule is meant to read: first and last frame,
// alpha from and to, picture (0 demologo, 1 niiplogo, 2 blankwhite,
// 3 noise128, 4 grfilmsm, 5 blankblack) and flags (1 jitter, 2 scroll).
TEST(OverlaySchedule, EveryRowAsScheduled) {
    const OverlayRow rows[kOverlayRowCount] = {
        {525, 649, 0, 255, 0, 0},    {650, 699, 255, 0, 0, 0},    {1234, 1239, 0, 255, 3, 1},
        {1240, 1299, 255, 0, 3, 1},  {1600, 1649, 160, 0, 3, 1},  {1958, 1963, 0, 255, 2, 0},
        {1964, 2009, 255, 0, 2, 0},  {2028, 2047, 0, 128, 2, 0},  {2048, 2068, 128, 0, 2, 0},
        {2146, 2166, 160, 0, 2, 0},  {2333, 2353, 160, 0, 2, 0},  {2475, 2514, 0, 255, 1, 0},
        {2515, 2534, 255, 0, 1, 0},  {2685, 2701, 0, 255, 4, 2},  {2702, 2740, 255, 0, 4, 2},
        {3206, 3255, 0, 255, 2, 0},  {3256, 3299, 255, 0, 2, 0},  {3440, 3460, 160, 0, 2, 0},
        {3615, 3624, 0, 255, 3, 1},  {3625, 3645, 255, 0, 2, 0},  {3800, 3808, 0, 255, 3, 1},
        {3809, 3825, 255, 0, 3, 1},  {4000, 4010, 255, 0, 2, 0},  {4527, 4556, 0, 255, 2, 0},
        {4557, 4570, 255, 0, 2, 0},  {4738, 4790, 192, 0, 3, 1},  {4800, 4885, 0, 255, 5, 0},
        {4886, 4920, 255, 255, 5, 0},
    };
    for (int32_t i = 0; i < kOverlayRowCount; ++i) {
        SCOPED_TRACE(i);
        const OverlayRow& row = kOverlaySchedule[i];
        EXPECT_EQ(row.firstFrame, rows[i].firstFrame);
        EXPECT_EQ(row.lastFrame, rows[i].lastFrame);
        EXPECT_EQ(row.alphaFrom, rows[i].alphaFrom);
        EXPECT_EQ(row.alphaTo, rows[i].alphaTo);
        EXPECT_EQ(row.picture, rows[i].picture);
        EXPECT_EQ(row.flags, rows[i].flags);
        // The cursor walk relies on rows ordered by their last frame.
        if (i > 0) {
            EXPECT_GT(row.firstFrame, kOverlaySchedule[i - 1].lastFrame);
        }
    }
}

// What a first call at this time shows (-1: no overlay). A fresh cursor is a
// start at any part: rows that have ended are skipped.
struct DueCase {
    int32_t time;
    int32_t row;
    int32_t picture;
    int32_t alpha;
};

TEST(OverlaySchedule, RowAndAlphaDueAtTime) {
    const DueCase cases[] = {
        {20999, -1, 0, 0},     // frame 524, before the first row
        {21000, 0, 0, 0},      // frame 525: the title starts invisible
        {25999, 0, 0, 254},    // frame 649, the last millisecond of row 0
        {26000, 1, 0, 255},    // frame 650: row 1 takes over where row 0 met it
        {27999, 1, 0, 0},
        {28000, -1, 0, 0},     // frames 700..1233 show nothing
        {49339, -1, 0, 0},
        {49360, 2, 3, 0},      // frame 1234, noise
        {78559, 5, 2, 253},    // frame 1963, white flash peak approaching
        {78560, 6, 2, 255},    // frame 1964
        {81919, 7, 2, 127},    // frame 2047: half-white ramp ends just under 128
        {81920, 8, 2, 128},
        {108080, 14, 4, 255},  // frame 2702, a start at part 9: film grain fully on
        {192000, 26, 5, 0},    // frame 4800: fade to black begins
        {196399, 27, 5, 255},  // frame 4909, the end: solid black
        {196840, -1, 0, 0},    // frame 4921: the schedule is done
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.time);
        int32_t cursor = 0;
        const OverlayRow* row = dueOverlayRow(&cursor, c.time / 40);
        if (c.row < 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row - kOverlaySchedule, c.row);
        EXPECT_EQ(cursor, c.row);
        EXPECT_EQ(row->picture, c.picture);
        EXPECT_EQ(overlayAlpha(*row, c.time), c.alpha);
    }
}

TEST(OverlaySchedule, AlphaHeldInRangeOutsideTheWindow) {
    const OverlayRow rising{10, 19, 0, 255, 0, 0};
    EXPECT_EQ(overlayAlpha(rising, 300), 0);      // before the window
    EXPECT_EQ(overlayAlpha(rising, 2000), 255);   // long after it
    const OverlayRow held{10, 19, 255, 255, 0, 0};
    EXPECT_EQ(overlayAlpha(held, 400), 255);
    EXPECT_EQ(overlayAlpha(held, 799), 255);
}

TEST(OverlaySchedule, CursorOnlyMovesForward) {
    int32_t cursor = 0;
    // Frame by frame, one cursor agrees with a fresh cursor at every frame.
    for (int32_t frame = 0; frame < 4950; ++frame) {
        int32_t fresh = 0;
        ASSERT_EQ(dueOverlayRow(&cursor, frame), dueOverlayRow(&fresh, frame)) << frame;
    }
    EXPECT_EQ(cursor, kOverlayRowCount);
    EXPECT_EQ(dueOverlayRow(&cursor, 600), nullptr);

    // Once past row 0, going back in time never shows it again.
    cursor = 0;
    ASSERT_NE(dueOverlayRow(&cursor, 2702), nullptr);
    EXPECT_EQ(cursor, 14);
    EXPECT_EQ(dueOverlayRow(&cursor, 600), nullptr);
    EXPECT_EQ(cursor, 14);

    int32_t bad = -3;
    EXPECT_EQ(dueOverlayRow(&bad, 600), nullptr);
    EXPECT_EQ(dueOverlayRow(nullptr, 600), nullptr);
}

// Texture coordinates of the quad: (0,0) (1,0) (0,1) (1,1) plus du, dv.
struct QuadCase {
    const char* name;
    int32_t flags;
    int32_t time;
    float jitter;
    float du, dv;
};

TEST(OverlaySchedule, QuadCoversTheFrameWithJitterAndScroll) {
    const QuadCase cases[] = {
        {"plain", 0, 1000, 0.75f, 0.0f, 0.0f},
        {"jitter", OverlayJitter, 1000, 0.25f, 0.25f, 0.25f},
        {"scroll", OverlayScroll, 108010, 0.75f, 0.765625f, 0.0f},
        {"scroll wraps every 640 ms", OverlayScroll, 640 * 3 + 160, 0.0f, 0.25f, 0.0f},
        {"only the low byte of the flags", 0x100 | OverlayJitter, 1000, 0.5f, 0.5f, 0.5f},
        {"high flag bits alone", 0x200, 1000, 0.5f, 0.0f, 0.0f},
    };
    const float corners[4][4] = {{0, 0, 0, 0}, {640, 0, 1, 0}, {0, 480, 0, 1}, {640, 480, 1, 1}};
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OverlayRow row{0, 10000, 255, 255, 0, c.flags};
        D3DTLVERTEX quad[4];
        buildOverlayQuad(quad, row, c.time, c.jitter);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(quad[i].sx, corners[i][0]);
            EXPECT_EQ(quad[i].sy, corners[i][1]);
            EXPECT_EQ(quad[i].sz, 0.0f);
            EXPECT_EQ(quad[i].rhw, 1.0f);
            EXPECT_EQ(quad[i].color, 0xFFFFFFFFu);
            EXPECT_EQ(quad[i].specular, 0u);
            EXPECT_NEAR(quad[i].tu, corners[i][2] + c.du, 1e-4);
            EXPECT_NEAR(quad[i].tv, corners[i][3] + c.dv, 1e-4);
        }
    }
}

TEST(OverlaySchedule, NoiseIsTheClassicGenerator) {
    OverlayNoise noise;
    EXPECT_EQ(noise.next(), 16838);
    EXPECT_EQ(noise.next(), 5758);
    EXPECT_EQ(noise.next(), 10113);
    OverlayNoise wide{0xDEADBEEFu};
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = wide.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

}  // namespace
}  // namespace orv
