// FrameSink: takes the frames of a recorded run in memory, beside the files
// or instead of them (the frame check and figure tools judge every frame
// without writing one). The recorder hands it each frame on its writer
// thread, one after another in the order drawn, as the frame source
// delivered it. It does not decide which frames are recorded.
#pragma once

#include <cstdint>

#include "gfx/frame_source.h"

namespace orv {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Frame `pictureNumber` (its output frame, see CaptureClock), laid out
    // as `format` says; the pixels are valid only during the call. 0, or -1
    // to end the recording (error() says why).
    virtual int takeFrame(const uint8_t* pixels, const FrameFormat& format, int32_t pictureNumber) = 0;
    virtual const char* error() const { return "the frames could not be taken"; }
};

}  // namespace orv
