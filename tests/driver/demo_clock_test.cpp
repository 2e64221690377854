/*
 * Drives the clock from a hand-set source, so each expected time follows from the music position
 * and tick count assigned before the read.
 */
#include "driver/demo_clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct ScriptedSource : ClockSource {
    int32_t music = 0;
    uint32_t ticks = 1000;
    int32_t musicTimeMs() override { return music; }
    uint32_t tickCountMs() override { return ticks; }
};

TEST(DemoClock, FollowsMusicOrTicks) {
    ScriptedSource source;
    DemoClock clock(source);
    source.music = 1234;
    EXPECT_EQ(clock.now(), 1234);
    // With music time off by choice, the raw tick count comes back, with no offset from the
    // earlier 1234.
    clock.useMusicTime = false;
    source.ticks = 50000;
    EXPECT_EQ(clock.now(), 50000);
}

TEST(DemoClock, StalledMusicFallsBackToTicksContinuously) {
    ScriptedSource source;
    DemoClock clock(source);
    source.music = 5000;
    source.ticks = 10000;
    EXPECT_EQ(clock.now(), 5000);
    source.ticks = 11990;  // stalled, but not yet for two seconds
    EXPECT_EQ(clock.now(), 5000);
    EXPECT_FALSE(clock.fellBackToTicks());
    // 2001 ms after the read at tick 10000, so time resumes from the frozen position: 5000 + 2001
    // = 7001.
    source.ticks = 12001;
    EXPECT_EQ(clock.now(), 7001);
    EXPECT_TRUE(clock.fellBackToTicks());
    source.ticks = 12041;
    source.music = 9999;  // never read again
    EXPECT_EQ(clock.now(), 7041);
}

TEST(DemoClock, AdvancingMusicNeverFallsBack) {
    ScriptedSource source;
    DemoClock clock(source);
    // Ticks cover 40 seconds in total, so only the music's movement between reads prevents the
    // fallback.
    for (int i = 0; i < 1000; ++i) {
        source.music = i * 40;
        source.ticks += 40;
        EXPECT_EQ(clock.now(), i * 40);
    }
    EXPECT_FALSE(clock.fellBackToTicks());
}

}  // namespace
}  // namespace orv
