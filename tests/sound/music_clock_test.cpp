#include <gtest/gtest.h>

#include "sound/music_clock.h"

namespace orv {
namespace {

// A mixer report: the buffer [heard, heard + 23.2) began to be heard at
// `wall`, within epoch `epoch` that started at `start`.
MixReport mixed(uint32_t epoch, double start, double heard, double wall, bool playing = true) {
    MixReport r;
    r.epoch = epoch;
    r.startMs = start;
    r.mixed = true;
    r.heardMs = heard;
    r.mixedEndMs = heard + 23.2;
    r.heardAtWallMs = wall;
    r.playing = playing;
    return r;
}

MixReport waiting(uint32_t epoch, double start) {
    MixReport r;
    r.epoch = epoch;
    r.startMs = start;
    r.playing = true;
    return r;
}

TEST(MusicClock, AdvancesWithWallTimeInsideABufferButNotPastWhatWasMixed) {
    MusicClock clock;
    EXPECT_DOUBLE_EQ(clock.read(waiting(1, 0.0), 0.0), 0.0);
    EXPECT_DOUBLE_EQ(clock.read(waiting(1, 0.0), 15.0), 0.0);  // nothing heard yet
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 0.0, 20.0), 20.0), 0.0);
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 0.0, 20.0), 30.0), 10.0);
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 0.0, 20.0), 60.0), 23.2);  // next buffer late: hold
    // The late buffer arrives a little behind the wall-time estimate: no step back.
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 23.2, 61.0), 61.0), 23.2);
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 23.2, 61.0), 71.0), 33.2);
    // A report that lags behind what was already answered cannot pull it back.
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 0.0, 71.0), 72.0), 33.2);
}

TEST(MusicClock, SeekMovesEitherWayAndHoldsUntilTheNewAudioIsHeard) {
    MusicClock clock;
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 9000.0, 0.0), 10.0), 9010.0);
    EXPECT_DOUBLE_EQ(clock.read(waiting(2, 5000.0), 11.0), 5000.0);
    EXPECT_DOUBLE_EQ(clock.read(waiting(2, 5000.0), 30.0), 5000.0);
    EXPECT_DOUBLE_EQ(clock.read(mixed(2, 5000.0, 5000.0, 34.0), 40.0), 5006.0);
    EXPECT_DOUBLE_EQ(clock.read(waiting(3, 7000.0), 41.0), 7000.0);
}

TEST(MusicClock, StallOfMoreThanTwoSecondsSwitchesToWallTimeForGood) {
    MusicClock clock;
    const MixReport stuck = mixed(1, 0.0, 1000.0, 0.0);
    EXPECT_DOUBLE_EQ(clock.read(stuck, 23.2), 1023.2);
    EXPECT_DOUBLE_EQ(clock.read(stuck, 2023.0), 1023.2);  // 1999.8 ms without progress: still waiting
    EXPECT_FALSE(clock.onWallTime());
    EXPECT_DOUBLE_EQ(clock.read(stuck, 2024.0), 1023.2);  // more than 2 s: wall time from here
    EXPECT_TRUE(clock.onWallTime());
    EXPECT_DOUBLE_EQ(clock.read(stuck, 2124.0), 1123.2);
    // Music that comes back does not take over again: the clock stays smooth.
    EXPECT_DOUBLE_EQ(clock.read(mixed(1, 0.0, 1030.0, 2130.0), 2224.0), 1223.2);
    // A seek re-bases the wall clock at the target.
    EXPECT_DOUBLE_EQ(clock.read(waiting(2, 5000.0), 2300.0), 5000.0);
    EXPECT_DOUBLE_EQ(clock.read(waiting(2, 5000.0), 2340.0), 5040.0);
}

TEST(MusicClock, NeverStartedStreamFallsBackButAnEndedOneStands) {
    MusicClock never;
    EXPECT_DOUBLE_EQ(never.read(waiting(1, 0.0), 0.0), 0.0);
    EXPECT_DOUBLE_EQ(never.read(waiting(1, 0.0), 2500.0), 0.0);
    EXPECT_DOUBLE_EQ(never.read(waiting(1, 0.0), 2600.0), 100.0);

    MusicClock ended;
    const MixReport last = mixed(1, 0.0, 196976.8, 0.0, /*playing=*/false);
    EXPECT_DOUBLE_EQ(ended.read(last, 100.0), 197000.0);
    EXPECT_DOUBLE_EQ(ended.read(last, 10000.0), 197000.0);
    EXPECT_FALSE(ended.onWallTime());
}

}  // namespace
}  // namespace orv
