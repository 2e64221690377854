// The rules of the whole-demo content check, on made-up frames: which
// changes count as a vanishing set, which frames and rows the rules leave
// out, and the brightness floors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_check.h"

namespace orv::frames {
namespace {

struct Frame {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(kCheckWidth) * kCheckHeight * 4, 255);
    // Grey level `g` on rows [top, bottom).
    Frame& rows(int top, int bottom, uint8_t g) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kCheckWidth; ++x) {
                uint8_t* p = &rgba[(size_t(y) * kCheckWidth + x) * 4];
                p[0] = p[1] = p[2] = g;
            }
        return *this;
    }
};

// Frame 1100 lies inside part 1 (650-1239) with no overlay row or text.
TEST(FrameCheck, ReportsMostOfThePictureChangingAtOnceInsideAPart) {
    FrameCheck check;
    check.addFrame(1100, Frame().rows(0, 480, 100).rgba.data());
    check.addFrame(1101, Frame().rows(0, 480, 100).rows(0, 20, 180).rgba.data());  // a small move
    check.addFrame(1102, Frame().rows(0, 480, 100).rows(0, 300, 20).rgba.data());  // the set is gone
    check.addFrame(1103, Frame().rows(0, 480, 100).rows(0, 300, 20).rgba.data());
    const auto swaps = check.swaps();
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].frame, 1102);
    EXPECT_NEAR(swaps[0].changed, 300.0 / 480.0, 1e-9);
}

TEST(FrameCheck, LeavesOutPartStartsOverlayRowsAndTheTextRows) {
    struct Case {
        int frame;
        int top, bottom;  // rows that change
        bool reported;
    };
    const Case cases[] = {
        {1240, 0, 480, false},   // part 2 starts: a cut
        {1959, 0, 480, false},   // under the white flash at 1958-1963
        {2100, 0, 480, true},    // inside part 5, nothing in the way
        {2800, 250, 480, false}, // greetings rows
        {2800, 0, 480, true},    // ... but not the rows above them
        {4500, 0, 480, false},   // the credits cover the frame: too little left to judge
    };
    for (const Case& c : cases) {
        FrameCheck check;
        check.addFrame(c.frame - 1, Frame().rows(0, 480, 100).rgba.data());
        check.addFrame(c.frame, Frame().rows(0, 480, 100).rows(c.top, c.bottom, 10).rgba.data());
        EXPECT_EQ(check.swaps().size(), c.reported ? 1u : 0u) << "frame " << c.frame << " rows " << c.top;
    }
}

TEST(FrameCheck, FlagsADarkPartButNotItsOverlaysOrTheFinalFade) {
    FrameCheck check;
    // Part 15 (4557-4909): bright scene frames, a dark stretch under the
    // noise overlay (4738-4790) and the final fade from 4800.
    for (int f = 4600; f < 4900; ++f) {
        const bool hidden = (f >= 4738 && f <= 4790) || f >= 4800;
        check.addFrame(f, Frame().rows(0, 480, hidden ? 5 : 90).rgba.data());
    }
    // Part 13 (3809-3999): dark.
    for (int f = 3830; f < 3900; ++f) check.addFrame(f, Frame().rows(0, 480, 25).rgba.data());
    const auto parts = check.parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].part, 13);
    EXPECT_TRUE(parts[0].dark);
    EXPECT_NEAR(parts[0].median, 25, 1);
    EXPECT_EQ(parts[1].part, 15);
    EXPECT_FALSE(parts[1].dark) << parts[1].median << " " << parts[1].darkestTenth;
    EXPECT_EQ(parts[1].framesJudged, (4738 - 4600) + (4800 - 4791));
}

}  // namespace
}  // namespace orv::frames
