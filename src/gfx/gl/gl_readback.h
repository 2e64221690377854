// FrameReadback: asynchronous read-back of the render target through a few
// pixel buffer objects. begin() queues the copy of the frame just drawn into
// one buffer and returns at once, so the next frame can be drawn while the
// copy completes; finish() waits for that buffer and copies it out. The
// buffers are made once; reading back allocates nothing. It does not own the
// framebuffer. Main thread, with the GL context current.
#pragma once

#include "gfx/gl/gl_api.h"

#include <cstdint>

namespace orv::gl {

class FrameReadback {
public:
    static constexpr int kSlots = 3;

    FrameReadback() = default;
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Makes the buffers for width x height RGBA frames. False on a GL error.
    bool create(uint32_t width, uint32_t height);

    // Queues the copy of `framebuffer` into slot. 0, or -1 for a bad slot or
    // a GL error.
    int begin(int slot, GLuint framebuffer);
    // Waits for slot's copy and writes it to rgba (top row first, opaque).
    // 0, or -1 when the slot holds no queued copy or cannot be mapped.
    int finish(int slot, uint8_t* rgba);

private:
    uint32_t width_ = 0, height_ = 0;
    GLuint buffers_[kSlots] = {};
    bool queued_[kSlots] = {};
};

}  // namespace orv::gl
