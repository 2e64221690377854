// Limits shared by the picture readers: the largest side a decoded picture
// may have. Content pictures are at most 512 pixels on a side; anything far
// beyond that is damaged or hostile data, refused before a buffer is sized
// from it (a few bytes of JPEG header could otherwise cost gigabytes and
// seconds). This header holds constants only.
#pragma once

#include <cstdint>

namespace orv {

// Largest accepted width or height of a decoded picture, sixteen times the
// largest the demo ships. At this size a 32-bit picture is 256 MiB.
constexpr int32_t kMaxPictureSide = 8192;

}  // namespace orv
