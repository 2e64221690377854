// The text layer: the first step of the scene effect hook. Each frame it
// sets additive blending and, by absolute demo time, draws one greetings
// name or the scrolling end credits with the process-wide font. It does not
// look at the timeline part or the scene. Main thread only.
#pragma once

#include <cstdint>

#include "base/picture_space.h"
#include "gfx/device.h"

namespace orv {

// Timing, in demo frames of 40 ms and milliseconds.
constexpr int32_t kGreetingsFirstFrame = 2740;
constexpr int32_t kGreetingsEndFrame = 3256;   // first frame after the window
constexpr int32_t kCreditsFirstFrame = 4371;
constexpr int32_t kCreditsStartTime = 174840;  // ms, the start of frame 4371

// Where the text sits before its motion, in pixels of the picture space: a
// greetings name at (kGreetingsX, kGreetingsY); the credits block's top at
// kCreditsTopAtStart when they start, rising kCreditsSpeed pixels a ms.
// Every character is kTextSize high.
constexpr float kGreetingsX = 50, kGreetingsY = 380, kTextSize = 48;
constexpr float kCreditsX = 50, kCreditsTopAtStart = kFrameHeight;
constexpr float kCreditsSpeed = 0.06666667f;  // pixels per ms

// Sets DESTBLEND and SRCBLEND to ONE on device every call, then draws the
// greetings name of the current slot (frames 2740 to 3255) or, from frame
// 4371, the credits; the first credits frame switches the font to the
// CreditsMotion for good. Does nothing without a process-wide font
// (createBitmapFont). Allocates nothing.
void textLayer(IDirect3DDevice7* device, int32_t currentTime, int32_t currentFrame);

// The rows [*top, *bottom) of the picture space the text layer may touch at
// a time and frame, motion included; both 0 when it draws nothing. For
// checks of the picture that must look past the text.
void textLayerRows(int32_t currentTime, int32_t currentFrame, int* top, int* bottom);

// Forgets that the credits have started (the font's motion is not touched):
// for a fresh run in the same process, such as a test.
void resetTextLayer();

}  // namespace orv
