// Limits shared by the picture readers: the largest side a decoded picture
// may have. Content pictures are at most 512 pixels on a side; anything far
// beyond that is damaged or hostile data, refused before a buffer is sized
// from it. This header holds constants only.
#pragma once

#include <cstdint>

namespace orv {

// Largest accepted width or height of a decoded picture. At this size a
// 32-bit picture is 1 GiB, so width x height x 4 still fits a signed 32-bit
// count.
constexpr int32_t kMaxPictureSide = 16384;

}  // namespace orv
