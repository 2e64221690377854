#include "base/timeline.h"
#include "record/capture_clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The sixteen parts as the demo is meant to play them: scene, camera,
// start frame and length, and the demo frames and start time that follow.
TEST(Timeline, EveryPartAsPlanned) {
    struct Row {
        int32_t scene, camera, startFrame, length, firstDemoFrame, lastDemoFrame, startMs;
        const char* file;
    } rows[kTimelinePartCount] = {
        {0, 0, 0, 650, 0, 649, 0, "kimble.sol"},
        {1, 0, 0, 590, 650, 1239, 26000, "kuja.sol"},
        {2, 2, 0, 360, 1240, 1599, 49600, "hall.sol"},
        {2, 0, 0, 364, 1600, 1963, 64000, "hall.sol"},
        {3, 3, 170, 84, 1964, 2047, 78560, "car.sol"},
        {3, 0, 0, 98, 2048, 2145, 81920, "car.sol"},
        {3, 1, 75, 187, 2146, 2332, 85840, "car.sol"},
        {3, 2, 200, 182, 2333, 2514, 93320, "car.sol"},
        {6, 0, 0, 187, 2515, 2701, 100600, "hallintaa.sol"},
        {4, 0, 0, 554, 2702, 3255, 108080, "closer.sol"},
        {5, 0, 0, 184, 3256, 3439, 130240, "slerssii.sol"},
        {5, 1, 50, 185, 3440, 3624, 137600, "slerssii.sol"},
        {7, 0, 5, 184, 3625, 3808, 145000, "poks.sol"},
        {8, 0, 0, 191, 3809, 3999, 152360, "lamppu.sol"},
        {8, 1, 191, 557, 4000, 4556, 160000, "lamppu.sol"},
        {9, 0, 0, 353, 4557, 4909, 182280, "holo.sol"},
    };
    for (int part = 0; part < kTimelinePartCount; ++part) {
        SCOPED_TRACE(part);
        const Row& row = rows[part];
        const TimelinePart& p = kTimeline[part];
        EXPECT_EQ(p.scene, row.scene);
        EXPECT_EQ(p.camera, row.camera);
        EXPECT_EQ(p.startFrame, row.startFrame);
        EXPECT_EQ(p.length, row.length);
        ASSERT_GE(p.scene, 0);
        ASSERT_LT(p.scene, kSceneCount);
        EXPECT_STREQ(kSceneFiles[p.scene], row.file);
        EXPECT_EQ(partStartTime(part), row.startMs);
        EXPECT_EQ(partStartTime(part) / kFrameMs, row.firstDemoFrame);
        EXPECT_EQ(partStartTime(part + 1) / kFrameMs - 1, row.lastDemoFrame);
    }
    EXPECT_EQ(partStartTime(kTimelinePartCount), 196400);
    // A recording's idea of the demo's frames and end is the timeline's.
    EXPECT_EQ(partStartTime(kTimelinePartCount), kDemoEndMs);
}

}  // namespace
}  // namespace orv
