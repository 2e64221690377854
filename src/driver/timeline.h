// The Timeline: sixteen timed parts, each showing one scene through one of
// its cameras from a given animation frame for a fixed number of 40 ms
// frames. A constant table; nothing here reads a clock.
#pragma once

#include <cstdint>

namespace orv {

constexpr int32_t kFrameMs = 40;
constexpr int kTimelinePartCount = 16;
constexpr int kSceneCount = 10;

struct TimelinePart {
    int32_t scene;
    int32_t camera;
    int32_t startFrame;
    int32_t length;
};

extern const TimelinePart kTimeline[kTimelinePartCount];

// The scene files, indexed by TimelinePart::scene.
extern const char* const kSceneFiles[kSceneCount];

// Milliseconds from the start of the demo to the start of a part (the sum of
// the lengths before it); partStartTime(16) is the end, 196400.
int32_t partStartTime(int part);

}  // namespace orv
