// Pixel buffer object read-back. The render target's row 0 is the picture's
// top row already, so rows are copied as they are.
#include "gfx/gl/gl_readback.h"

#include "gfx/gl/gl_api.h"

#include <cstring>

#include "gfx/gl/gl_errors.h"

namespace orv::gl {

FrameReadback::~FrameReadback() {
    if (buffers_[0]) glDeleteBuffers(kSlots, buffers_);
}

bool FrameReadback::create(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    clearGlErrors();
    glGenBuffers(kSlots, buffers_);
    for (GLuint buffer : buffers_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(width) * height * 4, nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return !glCallFailed();
}

int FrameReadback::begin(int slot, GLuint framebuffer) {
    if (slot < 0 || slot >= kSlots || !buffers_[slot]) return -1;
    clearGlErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    queued_[slot] = !glCallFailed();
    return queued_[slot] ? 0 : -1;
}

int FrameReadback::finish(int slot, uint8_t* rgba) {
    if (slot < 0 || slot >= kSlots || !queued_[slot] || !rgba) return -1;
    queued_[slot] = false;
    const size_t bytes = size_t(width_) * height_ * 4;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
#if defined(ORV_GL_ES)
    // WebGL maps no buffers for reading; it copies out.
    clearGlErrors();
    glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), rgba);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (glCallFailed()) return -1;
#else
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
    if (!mapped) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return -1;
    }
    std::memcpy(rgba, mapped, bytes);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
#endif
    // The target's alpha is whatever blending left; the picture is opaque.
    for (size_t i = 3; i < bytes; i += 4) rgba[i] = 255;
    return 0;
}

}  // namespace orv::gl
