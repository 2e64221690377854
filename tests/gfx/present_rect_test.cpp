// Where the 640 x 480 picture lands in drawables of other sizes.
#include <gtest/gtest.h>

#include "gfx/present_rect.h"

namespace orv {
namespace {

TEST(PresentRect, KeepsFourByThreeCentredWithBars) {
    struct Case {
        int w, h;
        PresentRect expected;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},      // windowed: one to one
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
        {1280, 1024, {0, 32, 1280, 960}},  // tall: bars above and below
        {1280, 960, {0, 0, 1280, 960}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PresentRect r = presentRect(c.w, c.h, 640, 480);
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace orv
