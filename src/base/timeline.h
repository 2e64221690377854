// The Timeline: sixteen timed parts, each showing one scene through one of
// its cameras from a given animation frame for a fixed number of 40 ms
// frames, and the numbers that follow from it (the demo's length in frames
// and milliseconds). A constant table at the bottom of the tree, so every
// layer, tool and test reads the demo's shape from here instead of restating
// it. Nothing here reads a clock.
#pragma once

#include <cstdint>

namespace orv {

// One frame of the demo: 40 ms, 25 a second.
constexpr int32_t kFrameMs = 40;
constexpr int32_t kFramesPerSecond = 1000 / kFrameMs;
constexpr int kTimelinePartCount = 16;
constexpr int kSceneCount = 10;

struct TimelinePart {
    int32_t scene;
    int32_t camera;
    int32_t startFrame;
    int32_t length;
};

// scene, camera, start frame, length (frames of 40 ms)
inline constexpr TimelinePart kTimeline[kTimelinePartCount] = {
    {0, 0, 0, 650},    // kimble
    {1, 0, 0, 590},    // kuja
    {2, 2, 0, 360},    // hall
    {2, 0, 0, 364},    // hall
    {3, 3, 170, 84},   // car
    {3, 0, 0, 98},     // car
    {3, 1, 75, 187},   // car
    {3, 2, 200, 182},  // car
    {6, 0, 0, 187},    // hallintaa
    {4, 0, 0, 554},    // closer
    {5, 0, 0, 184},    // slerssii
    {5, 1, 50, 185},   // slerssii
    {7, 0, 5, 184},    // poks
    {8, 0, 0, 191},    // lamppu
    {8, 1, 191, 557},  // lamppu
    {9, 0, 0, 353},    // holo
};

// The scene files, indexed by TimelinePart::scene.
inline constexpr const char* kSceneFiles[kSceneCount] = {
    "kimble.sol", "kuja.sol",      "hall.sol", "car.sol",    "closer.sol",
    "slerssii.sol", "hallintaa.sol", "poks.sol", "lamppu.sol", "holo.sol",
};

// The first demo frame of a part (the sum of the lengths before it);
// partStartFrame(16) is the frame after the last, kDemoFrameCount.
constexpr int32_t partStartFrame(int part) {
    int32_t frames = 0;
    for (int i = 0; i < part && i < kTimelinePartCount; ++i) frames += kTimeline[i].length;
    return frames;
}

// Milliseconds from the start of the demo to the start of a part;
// partStartTime(16) is the end, kDemoEndMs.
constexpr int32_t partStartTime(int part) { return partStartFrame(part) * kFrameMs; }

// The whole demo: frames 0 to kDemoLastFrame, ending at kDemoEndMs.
constexpr int32_t kDemoFrameCount = partStartFrame(kTimelinePartCount);
constexpr int32_t kDemoLastFrame = kDemoFrameCount - 1;
constexpr int32_t kDemoEndMs = kDemoFrameCount * kFrameMs;

static_assert(kDemoFrameCount == 4910 && kDemoEndMs == 196400, "the demo is 4910 frames, 196.4 s");

// The part that shows a demo frame; frames past the end belong to the last
// part, frames before 0 to the first.
constexpr int partOfFrame(int32_t frame) {
    for (int p = kTimelinePartCount - 1; p > 0; --p)
        if (frame >= partStartFrame(p)) return p;
    return 0;
}

}  // namespace orv
