// The OpenGL back end: device enumeration, and the context that owns the GL
// context on the program's SDL window, the render target (sized by the
// output settings and the drawable, gl_render_target.h), the device and the
// debug font. Presentation scales the target to the window's drawable size,
// keeping 4:3 with black bars, and the target follows the drawable's size.
#include "gfx/gl/gl_backend.h"

#include "gfx/gl/gl_api.h"
#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>

#include "gfx/gl/gl_debug_font.h"
#include "gfx/gl/gl_device.h"
#include "gfx/gl/gl_errors.h"
#include "gfx/gl/gl_readback.h"
#include "gfx/gl/gl_render_target.h"
#include "gfx/output_settings.h"

namespace orv {

namespace {

constexpr const char* kDebugFontPath = ORV_DEBUG_FONT_PATH;
int gLiveContexts = 0;

// True for Mesa's and others' software rasterisers, which cannot hold the
// frame rate at large targets.
bool isSoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

// The context is also the frame source of a recording: the render target's
// picture, read back through the pixel buffers or at once.
class GlContext : public ID3DXContext, public FrameSource {
public:
    GlContext(SDL_Window* window, uint32_t width, uint32_t height)
        : window_(window), width_(width), height_(height) {}

    ~GlContext() override {
        if (glContext_) {
            SDL_GL_MakeCurrent(window_, glContext_);
            device_.reset();
            font_.reset();
            readback_.reset();
            target_.reset();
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
#if defined(ORV_GL_ES)
        constexpr int kNeeded = 30;  // OpenGL ES 3.0: WebGL 2
#else
        constexpr int kNeeded = 33;
#endif
        if (major * 10 + minor < kNeeded) {
            std::fprintf(stderr, "OpenGL %d.%d needed, got %d.%d\n", kNeeded / 10, kNeeded % 10, major, minor);
            return false;
        }
        if (!gl::loadGlFunctions()) return false;
        software_ = isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
#if defined(__EMSCRIPTEN__)
        // A browser names only itself as the renderer; the driver beneath
        // (a software one such as SwiftShader) is told by an extension.
        constexpr GLenum kUnmaskedRenderer = 0x9246;  // UNMASKED_RENDERER_WEBGL
        if (emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info")) {
            software_ = software_ || isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(kUnmaskedRenderer)));
            glGetError();  // a browser that hides it answers with an error, not a name
        }
#endif
        GLint maxSamples = 0, maxSize = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        maxSamples_ = maxSamples;
        maxSize_ = maxSize > 0 ? uint32_t(maxSize) : 0;
        // Present in step with the display: adaptive (a late frame is shown
        // at once instead of waiting a whole refresh) where the driver has
        // it, else plain. Its absence is not an error.
        if (outputSettings().vsync) {
            if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        } else {
            SDL_GL_SetSwapInterval(0);
        }

        target_ = std::make_unique<gl::GlRenderTarget>();
        const TargetChoice choice = currentChoice();
        if (!target_->create(choice.width, choice.height, choice.samples) &&
            (choice.samples == 0 || !target_->create(choice.width, choice.height, 0))) {
            std::fprintf(stderr, "OpenGL render target incomplete\n");
            return false;
        }

        device_ = std::make_unique<gl::GlDevice>(width_, height_);
        if (!device_->initialize()) {
            std::fprintf(stderr, "OpenGL device set-up failed\n");
            return false;
        }
        device_->setTargetSize(target_->width(), target_->height());
        makeReadback();
        font_ = std::make_unique<gl::DebugFont>();
        if (!font_->create(kDebugFontPath, width_, height_)) font_.reset();
        // The parts above checked their own calls; this checks the rest.
        gl::clearGlErrors();
        target_->bindForDrawing();
        device_->invalidateGlState();
        return !gl::glCallFailed();
    }

    IDirect3DDevice7* GetD3DDevice() override { return device_.get(); }
    IDirect3D7* GetD3D() override { return &direct3d_; }
    IDirectDraw7* GetDD() override { return &directDraw_; }

    HRESULT UpdateFrame(uint32_t) override {
        int drawableW = 0, drawableH = 0;
        SDL_GL_GetDrawableSize(window_, &drawableW, &drawableH);
        target_->present(drawableW, drawableH);
        SDL_GL_SwapWindow(window_);
        followDrawable(drawableW, drawableH);
        return D3D_OK;
    }

    HRESULT DrawDebugText(float x, float y, uint32_t colour, const char* text) override {
        if (!font_ || !text) return E_FAIL;
        // The font draws in the picture's 640 x 480 space like everything
        // else; the viewport scales it to the target.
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

    int ReadFramePixels(uint8_t* rgba) override { return target_->readPixels(rgba); }
    FrameSource* GetFrameSource() override { return this; }

    // FrameSource. Rows are packed (a multiple of 4 bytes, so no padding).
    FrameFormat format() const override {
        FrameFormat f;
        f.width = target_->width();
        f.height = target_->height();
        f.stride = f.width * 4;
        return f;
    }
    int slots() const override { return readback_ ? gl::FrameReadback::kSlots : 0; }
    int begin(int slot) override {
        if (!readback_) return -1;
        target_->resolve();
        const int result = readback_->begin(slot, target_->readFramebuffer());
        target_->bindForDrawing();
        return result;
    }
    int finish(int slot, uint8_t* pixels) override {
        return readback_ ? readback_->finish(slot, pixels) : -1;
    }
    int read(uint8_t* pixels) override { return target_->readPixels(pixels); }

    HRESULT FinishFrame() override {
        glFinish();
        return D3D_OK;
    }

    void GetTargetSize(uint32_t* width, uint32_t* height) override {
        if (width) *width = target_->width();
        if (height) *height = target_->height();
    }

private:
    // Read-back buffers are optional: without them frames are read
    // synchronously.
    void makeReadback() {
        readback_ = std::make_unique<gl::FrameReadback>();
        if (!readback_->create(target_->width(), target_->height())) readback_.reset();
    }

    TargetChoice currentChoice() const {
        int drawableW = 0, drawableH = 0;
        SDL_GL_GetDrawableSize(window_, &drawableW, &drawableH);
        return chooseTarget(outputSettings(), drawableW, drawableH, software_, maxSamples_,
                            maxSize_);
    }

    // After the window changed size (a resize, a fullscreen switch, a
    // window manager that sized it late), the next frame is drawn at the
    // size the new drawable calls for. The new target starts black.
    void followDrawable(int drawableW, int drawableH) {
        if (drawableW == lastDrawableW_ && drawableH == lastDrawableH_) return;
        lastDrawableW_ = drawableW;
        lastDrawableH_ = drawableH;
        const TargetChoice choice = chooseTarget(outputSettings(), drawableW, drawableH,
                                                 software_, maxSamples_, maxSize_);
        if (choice.width == target_->width() && choice.height == target_->height() &&
            choice.samples == target_->samples())
            return;
        const uint32_t oldW = target_->width(), oldH = target_->height();
        const int32_t oldSamples = target_->samples();
        if (!target_->create(choice.width, choice.height, choice.samples) &&
            !target_->create(oldW, oldH, oldSamples)) {
            std::fprintf(stderr, "OpenGL render target lost on resize\n");
            return;
        }
        device_->setTargetSize(target_->width(), target_->height());
        if (readback_) makeReadback();
    }

    SDL_Window* window_;
    uint32_t width_, height_;  // the picture's own space
    SDL_GLContext glContext_ = nullptr;
    bool software_ = false;
    int32_t maxSamples_ = 0;
    uint32_t maxSize_ = 0;
    int lastDrawableW_ = -1, lastDrawableH_ = -1;
    std::unique_ptr<gl::GlRenderTarget> target_;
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
