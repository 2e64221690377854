// The picture space: every position the demo draws at (text, overlays,
// flares, debug lines, the window it asks for) is in pixels of a 640 x 480
// frame, whatever size the picture is finally drawn or recorded at.
#pragma once

#include <cstdint>

namespace orv {

constexpr uint32_t kFrameWidth = 640;
constexpr uint32_t kFrameHeight = 480;

}  // namespace orv
