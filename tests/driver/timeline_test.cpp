#include "driver/timeline.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Timeline, PartStartsMatchTheirTimes) {
    const int32_t startsMs[kTimelinePartCount + 1] = {
        0,     26000, 49600, 64000,  78560,  81920,  85840,  93320,  100600,
        108080, 130240, 137600, 145000, 152360, 160000, 182280, 196400};
    for (int part = 0; part <= kTimelinePartCount; ++part) {
        EXPECT_EQ(partStartTime(part), startsMs[part]) << "part " << part;
    }
}

TEST(Timeline, ScenesAreInRange) {
    for (const TimelinePart& row : kTimeline) {
        EXPECT_GE(row.scene, 0);
        EXPECT_LT(row.scene, kSceneCount);
        EXPECT_GT(row.length, 0);
    }
    EXPECT_STREQ(kSceneFiles[kTimeline[8].scene], "hallintaa.sol");
    EXPECT_STREQ(kSceneFiles[kTimeline[15].scene], "holo.sol");
}

}  // namespace
}  // namespace orv
