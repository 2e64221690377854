#include "driver/timeline.h"

namespace orv {

// scene, camera, start frame, length (frames of 40 ms)
const TimelinePart kTimeline[kTimelinePartCount] = {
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

const char* const kSceneFiles[kSceneCount] = {
    "kimble.sol", "kuja.sol",     "hall.sol", "car.sol",     "closer.sol",
    "slerssii.sol", "hallintaa.sol", "poks.sol", "lamppu.sol", "holo.sol",
};

int32_t partStartTime(int part) {
    int32_t frames = 0;
    for (int i = 0; i < part && i < kTimelinePartCount; ++i) frames += kTimeline[i].length;
    return frames * kFrameMs;
}

}  // namespace orv
