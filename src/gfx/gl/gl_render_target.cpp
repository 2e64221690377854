/*
 * Builds one or two framebuffers, draws into the multisampled one when it exists, and moves
 * finished frames out by blit or pixel read. create() must succeed first; it stores the size that
 * every later viewport, blit and read uses. present() and readPixels() both go through resolve()
 * to bring the single-sampled copy up to date, then hand control back through bindForDrawing(), so
 * drawing can simply continue. A zero multisampled_ is what marks single-sampled mode throughout.
 */
#include "gfx/gl/gl_render_target.h"

#include "gfx/gl/gl_api.h"

#include <cstddef>
#include <initializer_list>

#include "gfx/gl/gl_errors.h"
#include "gfx/present_rect.h"

namespace orv::gl {

namespace {

// A framebuffer with a colour and a depth renderbuffer; false when GL
// refuses it.
bool makeFramebuffer(GLuint* framebuffer, GLuint* colour, GLuint* depth, uint32_t width,
                     uint32_t height, int32_t samples) {
    // The names go straight into the caller's members, so a failure at any later step still leaves
    // them where release() can delete them.
    glGenFramebuffers(1, framebuffer);
    glGenRenderbuffers(1, colour);
    glGenRenderbuffers(1, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, *colour);
    // Zero samples gives ordinary single-sampled storage, so one path serves both framebuffers.
    // Colour and depth must get the same count or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, GLsizei(width),
                                     GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, *depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24,
                                     GLsizei(width), GLsizei(height));
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

GlRenderTarget::~GlRenderTarget() { release(); }

void GlRenderTarget::release() {
    // GL ignores zero names when deleting, so an empty or half-built target can be released, and
    // released again once the members are zeroed.
    const GLuint framebuffers[2] = {resolved_, multisampled_};
    const GLuint renderbuffers[4] = {resolvedColour_, resolvedDepth_, multiColour_, multiDepth_};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(4, renderbuffers);
    resolved_ = resolvedColour_ = resolvedDepth_ = 0;
    multisampled_ = multiColour_ = multiDepth_ = 0;
    width_ = height_ = 0;
    samples_ = 0;
}

bool GlRenderTarget::create(uint32_t width, uint32_t height, int32_t samples) {
    release();
    if (width == 0 || height == 0) return false;
    clearGlErrors();
    bool ok = makeFramebuffer(&resolved_, &resolvedColour_, &resolvedDepth_, width, height, 0);
    if (ok && samples > 1)
        ok = makeFramebuffer(&multisampled_, &multiColour_, &multiDepth_, width, height, samples);
    // glCallFailed() comes first so that the error queue is drained even when ok is already false.
    if (glCallFailed() || !ok) {
        release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    width_ = width;
    height_ = height;
    // A request for 1 sample builds no multisampled buffers and is recorded as 0.
    samples_ = samples > 1 ? samples : 0;
    glViewport(0, 0, GLsizei(width_), GLsizei(height_));
    glClearColor(0, 0, 0, 1);
#if defined(ORV_GL_ES)
    glClearDepthf(1.0f);
#else
    glClearDepth(1.0);
#endif
    // glClear leaves depth untouched while depth writes are masked off, so the mask has to be on
    // first.
    glDepthMask(GL_TRUE);
    for (GLuint framebuffer : {resolved_, multisampled_}) {
        // Binding name 0 would clear the window's framebuffer instead.
        if (!framebuffer) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bindForDrawing();
    return true;
}

void GlRenderTarget::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, multisampled_ ? multisampled_ : resolved_);
    glViewport(0, 0, GLsizei(width_), GLsizei(height_));
}

void GlRenderTarget::resolve() const {
    if (!multisampled_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
    // A multisampled source can't be scaled, so both rectangles are identical here and present()
    // scales in a second blit. Depth is not copied.
    glBlitFramebuffer(0, 0, GLint(width_), GLint(height_), 0, 0, GLint(width_), GLint(height_),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GlRenderTarget::present(int drawableWidth, int drawableHeight) const {
    resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    const PresentRect r = presentRect(drawableWidth, drawableHeight, int(width_), int(height_));
    if (r.width != drawableWidth || r.height != drawableHeight) {
        glClearColor(0, 0, 0, 1);  // the bars
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (r.width > 0) {
        // GL's row 0 is the bottom of the drawable: flip while copying.
        const int bottom = drawableHeight - (r.y + r.height);
        const bool exact = r.width == int(width_) && r.height == int(height_);
        // The destination's y runs from top to bottom edge, which flips the rows. In a drawable
        // 1000 high with r.y 125 and r.height 750, bottom is 125 and source row 0 lands just below
        // y = 875.
        glBlitFramebuffer(0, 0, GLint(width_), GLint(height_), r.x, bottom + r.height,
                          r.x + r.width, bottom, GL_COLOR_BUFFER_BIT,
                          exact ? GL_NEAREST : GL_LINEAR);
    }
    bindForDrawing();
}

int GlRenderTarget::readPixels(uint8_t* rgba) const {
    if (!rgba || !resolved_) return -1;
    clearGlErrors();
    resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // rgba is taken as a memory address only while no pixel pack buffer is bound; FrameReadback
    // unbinds its own after use.
    glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    bindForDrawing();
    if (glCallFailed()) return -1;
    // The target's row 0 is the picture's top row already; its alpha is
    // whatever blending left, the picture itself is opaque.
    const size_t bytes = size_t(width_) * height_ * 4;
    for (size_t i = 3; i < bytes; i += 4) rgba[i] = 255;
    return 0;
}

}  // namespace orv::gl
