// The frame the GL device draws into: a framebuffer of its own size (the
// picture's 640 x 480 space scaled up or down to it) with a 24-bit depth
// buffer, multisampled when asked, resolved into a single-sampled copy for
// reading and presenting. Presenting copies the picture onto the window's
// drawable as large as fits at 4:3, centred, the rest black. It does not
// decide its size (output_settings.h does) and keeps no GL state cache: the
// device is told to re-sync after anything here. Requires the GL context
// current. Main thread only.
#pragma once

#include <cstdint>

#include "gfx/gl/gl_api.h"

namespace orv::gl {

class GlRenderTarget {
public:
    GlRenderTarget() = default;
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;
    ~GlRenderTarget();

    // (Re)makes the buffers at width x height with `samples` samples a
    // pixel (0: single-sampled), cleared to black and depth 1, and leaves
    // the drawing framebuffer bound with its viewport. False on any GL
    // failure (the target is then empty).
    [[nodiscard]] bool create(uint32_t width, uint32_t height, int32_t samples);

    // Binds the framebuffer that draws, and its viewport.
    void bindForDrawing() const;
    // Copies the multisampled picture into the single-sampled one (nothing
    // to do without multisampling). May leave other framebuffers bound:
    // callers that go on drawing call bindForDrawing once they are done.
    void resolve() const;
    // Resolves, then copies the picture onto the default framebuffer of a
    // drawable that size, scaled to the largest centred 4:3 rectangle with
    // black bars, flipping rows (the target's row 0 is the picture's top).
    // Does not swap. Leaves the drawing framebuffer bound.
    void present(int drawableWidth, int drawableHeight) const;
    // Resolves, then reads the picture into rgba (width x height x 4 bytes,
    // top row first, alpha 255). 0, or -1 when GL fails.
    int readPixels(uint8_t* rgba) const;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    int32_t samples() const { return samples_; }
    // The single-sampled framebuffer holding the picture after resolve().
    GLuint readFramebuffer() const { return resolved_; }

private:
    void release();

    uint32_t width_ = 0, height_ = 0;
    int32_t samples_ = 0;
    // The single-sampled picture (read, presented); with multisampling also
    // the multisampled buffers drawn into.
    GLuint resolved_ = 0, resolvedColour_ = 0, resolvedDepth_ = 0;
    GLuint multisampled_ = 0, multiColour_ = 0, multiDepth_ = 0;
};

}  // namespace orv::gl
