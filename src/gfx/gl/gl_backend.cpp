// The OpenGL back end: device enumeration, and the context that owns the GL
// context on the program's SDL window, the 640 x 480 target (an FBO with a
// 24-bit depth buffer), the device and the debug font. Presentation scales
// the target to the window's drawable size, keeping 4:3 with black bars.
#include "gfx/gl/gl_backend.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "gfx/gl/gl_debug_font.h"
#include "gfx/gl/gl_device.h"
#include "gfx/gl/gl_readback.h"
#include "gfx/present_rect.h"

namespace orv {

namespace {

constexpr const char* kDebugFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
int gLiveContexts = 0;

class GlContext : public ID3DXContext {
public:
    GlContext(SDL_Window* window, uint32_t width, uint32_t height)
        : window_(window), width_(width), height_(height) {}

    ~GlContext() override {
        if (glContext_) {
            SDL_GL_MakeCurrent(window_, glContext_);
            device_.reset();
            font_.reset();
            readback_.reset();
            if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
            if (colour_) glDeleteRenderbuffers(1, &colour_);
            if (depth_) glDeleteRenderbuffers(1, &depth_);
            SDL_GL_DeleteContext(glContext_);
        }
        --gLiveContexts;
    }

    // Makes the GL context and everything on it; false (after a message on
    // stderr) when any part fails.
    bool create() {
        ++gLiveContexts;
        glContext_ = SDL_GL_CreateContext(window_);
        if (!glContext_) {
            std::fprintf(stderr, "OpenGL context failed: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window_, glContext_);
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        if (major * 10 + minor < 33) {
            std::fprintf(stderr, "OpenGL 3.3 needed, got %d.%d\n", major, minor);
            return false;
        }
        // Vsync where the driver has it; its absence is not an error.
        SDL_GL_SetSwapInterval(1);

        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width_), GLsizei(height_));
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(width_),
                              GLsizei(height_));
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "OpenGL render target incomplete\n");
            return false;
        }
        glViewport(0, 0, GLsizei(width_), GLsizei(height_));
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        device_ = std::make_unique<gl::GlDevice>(width_, height_);
        if (!device_->initialize()) {
            std::fprintf(stderr, "OpenGL device set-up failed\n");
            return false;
        }
        // Read-back buffers are optional: without them frames are read
        // synchronously.
        readback_ = std::make_unique<gl::FrameReadback>();
        if (!readback_->create(width_, height_)) readback_.reset();
        font_ = std::make_unique<gl::DebugFont>();
        if (!font_->create(kDebugFontPath, width_, height_)) font_.reset();
        device_->invalidateGlState();
        return glGetError() == GL_NO_ERROR;
    }

    IDirect3DDevice7* GetD3DDevice() override { return device_.get(); }
    IDirect3D7* GetD3D() override { return &direct3d_; }
    IDirectDraw7* GetDD() override { return &directDraw_; }

    HRESULT UpdateFrame(uint32_t) override {
        int drawableW = 0, drawableH = 0;
        SDL_GL_GetDrawableSize(window_, &drawableW, &drawableH);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, drawableW, drawableH);
        const PresentRect r = presentRect(drawableW, drawableH, int(width_), int(height_));
        if (r.width != drawableW || r.height != drawableH) {
            glClearColor(0, 0, 0, 1);  // the bars
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (r.width > 0) {
            // The target's row 0 is the top of the picture, GL's row 0 the
            // bottom of the drawable: flip while copying.
            const int bottom = drawableH - (r.y + r.height);
            const bool exact = r.width == int(width_) && r.height == int(height_);
            glBlitFramebuffer(0, 0, GLint(width_), GLint(height_), r.x, bottom + r.height,
                              r.x + r.width, bottom, GL_COLOR_BUFFER_BIT,
                              exact ? GL_NEAREST : GL_LINEAR);
        }
        SDL_GL_SwapWindow(window_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, GLsizei(width_), GLsizei(height_));
        return D3D_OK;
    }

    HRESULT DrawDebugText(float x, float y, uint32_t colour, const char* text) override {
        if (!font_ || !text) return E_FAIL;
        font_->draw(x * float(width_), y * float(height_), colour, text);
        device_->invalidateGlState();
        return D3D_OK;
    }

    HRESULT Clear(uint32_t flags) override {
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_ZBUFFER) {
            device_->prepareDepthClear();
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
        if (mask) glClear(mask);
        return D3D_OK;
    }

    int ReadFramePixels(uint8_t* rgba) override {
        if (!rgba) return -1;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        if (glGetError() != GL_NO_ERROR) return -1;
        // The target's row 0 is the picture's top row already; its alpha is
        // whatever blending left, the picture itself is opaque.
        const size_t bytes = size_t(width_) * height_ * 4;
        for (size_t i = 3; i < bytes; i += 4) rgba[i] = 255;
        return 0;
    }

    int FrameReadbackSlots() override { return readback_ ? gl::FrameReadback::kSlots : 0; }
    int BeginFrameReadback(int slot) override {
        return readback_ ? readback_->begin(slot, framebuffer_) : -1;
    }
    int FinishFrameReadback(int slot, uint8_t* rgba) override {
        return readback_ ? readback_->finish(slot, rgba) : -1;
    }
    HRESULT FinishFrame() override {
        glFinish();
        return D3D_OK;
    }

private:
    SDL_Window* window_;
    uint32_t width_, height_;
    SDL_GLContext glContext_ = nullptr;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    std::unique_ptr<gl::GlDevice> device_;
    std::unique_ptr<gl::DebugFont> font_;
    std::unique_ptr<gl::FrameReadback> readback_;
    gl::GlDirect3D direct3d_;
    IDirectDraw7 directDraw_;
};

class GlBackend : public GraphicsBackend {
public:
    HRESULT initialize() override {
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "video start-up failed: %s\n", SDL_GetError());
            return D3DXERR_NOTINITIALIZED;
        }
        return D3D_OK;
    }

    // One device: the GL driver this process already has. The driver is
    // chosen when the OpenGL window is made (before any device question can
    // be asked), so another one could not be honoured afterwards and is not
    // offered.
    uint32_t deviceCount() override { return 1; }

    HRESULT deviceDescription(uint32_t index, D3DX_DEVICEDESC* desc) override {
        if (!desc || index >= 1) return D3DXERR_INVALIDPARAMETER;
        desc->deviceIndex = index;
        desc->hwLevel = D3DX_HWLEVEL_RASTER;
        probeRenderer();
        std::snprintf(desc->driverDesc, sizeof(desc->driverDesc), "OpenGL: %s",
                      renderer_[0] ? renderer_ : "default driver");
        return D3D_OK;
    }

    HRESULT createContext(const ContextRequest& request, ID3DXContext** context) override {
        *context = nullptr;
        if (gLiveContexts > 0) return D3DXERR_INVALIDPARAMETER;  // one window, one context
        auto* window = static_cast<SDL_Window*>(request.window);
        auto result = std::make_unique<GlContext>(window, request.width, request.height);
        if (!result->create()) return D3DXERR_NODIRECT3DDEVICEAVAILABLE;
        *context = result.release();
        return D3D_OK;
    }

private:
    // The GL renderer string, from a short-lived hidden window.
    void probeRenderer() {
        if (probed_) return;
        probed_ = true;
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext probe = SDL_GL_CreateContext(window);
        if (probe) {
            const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            if (text) std::snprintf(renderer_, sizeof(renderer_), "%s", text);
            SDL_GL_DeleteContext(probe);
        }
        SDL_DestroyWindow(window);
        if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
    }

    bool probed_ = false;
    char renderer_[200] = {};
};

}  // namespace

GraphicsBackend* glGraphicsBackend() {
    static GlBackend backend;
    return &backend;
}

}  // namespace orv
