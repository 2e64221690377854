// A colour channel or blend amount of 0..1 as a device byte, the way the
// engine converts them: times 255, truncated. Out-of-range input saturates
// (below 0 and NaN give 0, above 1 gives 255) instead of reaching a
// float-to-integer conversion that cannot hold it. Not a general colour
// packer: callers place the bytes.
#pragma once

#include <cstdint>

namespace orv {

inline uint32_t colourByte(float unit) {
    if (!(unit > 0.0f)) return 0;  // also NaN
    if (unit >= 1.0f) return 255;
    return static_cast<uint32_t>(unit * 255.0f);
}

}  // namespace orv
