#include <gtest/gtest.h>

#include "sound/music_clock.h"

namespace orv {
namespace {

// A mixer report: the buffer [heard, heard + 23.2) began to be heard at
// `wall`, within epoch `epoch` that started at `start`.
MixReport mixed(uint32_t epoch, double start, double heard, double wall) {
    MixReport r;
    r.epoch = epoch;
    r.startMs = start;
    r.mixed = true;
    r.heardMs = heard;
    r.mixedEndMs = heard + 23.2;
    r.heardAtWallMs = wall;
    return r;
}

MixReport waiting(uint32_t epoch, double start) {
    MixReport r;
    r.epoch = epoch;
    r.startMs = start;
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

// The demo clock decides what a stall means (it carries on by the system
// clock after two seconds); for that it must see the stall: a stuck mixer,
// a stream that never started and one that has ended all stand still, for
// as long as they last, without running on past what was mixed.
TEST(MusicClock, StalledNeverStartedAndEndedStreamsStandStill) {
    MusicClock stuck;
    const MixReport last = mixed(1, 0.0, 1000.0, 0.0);
    EXPECT_DOUBLE_EQ(stuck.read(last, 23.2), 1023.2);
    for (double wall : {2024.0, 10000.0, 600000.0}) EXPECT_DOUBLE_EQ(stuck.read(last, wall), 1023.2);
    // Music that comes back carries on from where it stood.
    EXPECT_DOUBLE_EQ(stuck.read(mixed(1, 0.0, 1030.0, 600000.0), 600005.0), 1035.0);

    MusicClock never;
    for (double wall : {0.0, 2500.0, 600000.0}) EXPECT_DOUBLE_EQ(never.read(waiting(1, 0.0), wall), 0.0);

    MusicClock ended;
    const MixReport end = mixed(1, 0.0, 196976.8, 0.0);
    EXPECT_DOUBLE_EQ(ended.read(end, 100.0), 197000.0);
    EXPECT_DOUBLE_EQ(ended.read(end, 10000.0), 197000.0);
}

}  // namespace
}  // namespace orv
