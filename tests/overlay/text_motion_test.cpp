// The two text motions at a few times and character indices. Expected
// values were worked out independently in double precision from the motion
// formulas (C-style truncating div and mod, single-precision results); the
// cases cover the triangle wave at its peak and where it silences a
// character, negative times, and the greetings rise and sink over a slot.
#include <gtest/gtest.h>

#include "overlay/text_motion.h"

namespace orv {
namespace {

struct Moved {
    int32_t t;
    int index;
    float x, y, size;
};

void expectMoved(TextMotion& motion, const Moved& m, float x0, float y0) {
    SCOPED_TRACE(testing::Message() << "t=" << m.t << " index=" << m.index);
    motion.begin(m.t);
    float x = x0, y = y0, size = 48;
    motion.apply(m.index, 'A', x, y, size);
    EXPECT_NEAR(x, m.x, 2e-4);
    EXPECT_NEAR(y, m.y, 2e-4);
    EXPECT_NEAR(size, m.size, 2e-4);
}

TEST(CreditsMotion, WaveAlongTheString) {
    CreditsMotion motion;
    const Moved cases[] = {
        {2500, 0, 17.0203342f, 80.2892914f, 38.6721725f},  // full amplitude (d = 200)
        {1000, 0, 50, 100, 48},                            // d = 0: unmoved
        {174840, 3, 50, 100, 48},                          // d = 0 further along the string
        {190000, 40, 51.9879646f, 86.9939041f, 42.8118706f},
        {-7, 2, 48.3884735f, 101.717186f, 48.5261536f},    // negative time truncates toward zero
    };
    for (const Moved& m : cases) expectMoved(motion, m, 50, 100);
}

TEST(GreetingsMotion, StringsRiseFromBelowAndSinkBackOverEachSlot) {
    GreetingsMotion motion;
    const Moved cases[] = {
        {109600, 0, 56.5549011f, 481.38916f, 46.969841f},   // phase 0: 100 below plus wobble
        {110119, 0, 43.0121078f, 386.291138f, 49.9633255f}, // mid-slot: at its place plus wobble
        {110640, 4, 57.6847878f, 480.279236f, 47.7002678f}, // next slot, phase 0 again
        {120000, 7, 62.0543976f, 479.774017f, 42.5405502f},
        {109000, 1, 49.0949974f, 574.797119f, 47.7207527f}, // before the origin: phase -600
    };
    for (const Moved& m : cases) expectMoved(motion, m, 50, 380);

    struct Phase { int32_t t, phase; };
    for (const Phase p : {Phase{109600, 0}, Phase{110119, 519}, Phase{110640, 0},
                          Phase{109000, -600}}) {
        motion.begin(p.t);
        EXPECT_EQ(motion.phase, p.phase) << p.t;
        EXPECT_EQ(motion.t, p.t);
    }
}

TEST(GreetingsMotion, RiseOffsetIsExactlyHundredAtPhaseZeroAndVanishesAtMidSlot) {
    // Two motions at the same wobble time but phases 0 and 520 differ only
    // by the rise; t is set directly so that the wobble matches.
    GreetingsMotion low, mid;
    low.t = mid.t = 115000;
    low.phase = 0;
    mid.phase = 520;
    float xl = 50, yl = 380, sl = 48, xm = 50, ym = 380, sm = 48;
    low.apply(3, 'x', xl, yl, sl);
    mid.apply(3, 'x', xm, ym, sm);
    EXPECT_EQ(xl, xm);
    EXPECT_EQ(sl, sm);
    EXPECT_NEAR(yl - ym, 100.0f, 1e-4);
}

}  // namespace
}  // namespace orv
