/*
 * Gives each test a real OpenGL context made through the D3DX layer, with drawing and read-back on
 * it. SetUp brings up video, window, back end and D3DXInitialize in that order, then makeContext
 * sizes the target and clears it. Drawing goes through device, while pixel() looks only at frame,
 * the copy that readFrame fills. A test therefore draws, calls readFrame and then checks pixels.
 */
#include "gl_test_fixture.h"

#include "gfx/gl/gl_backend.h"
#include "gfx/graphics_backend.h"
#include "gfx/output_settings.h"

namespace orv::test {

// SDL applies the GL attributes when a window is created, so they have to be set before
// SDL_CreateWindow.
SDL_Window* createGlTestWindow(const char* title, int width, int height, uint32_t extraFlags) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | extraFlags);
}

void GlTest::SetUp() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = createGlTestWindow("gfx test");
    ASSERT_NE(window, nullptr) << SDL_GetError();
    setGraphicsBackend(glGraphicsBackend());
    ASSERT_EQ(D3DXInitialize(), D3D_OK);
    makeContext();
}

void GlTest::makeContext() {
    delete context;
    context = nullptr;
    device = nullptr;
    OutputSettings output;
    output.width = targetWidth;
    output.height = targetHeight;
    output.samples = targetSamples;
    output.vsync = false;
    // The settings go in before the context is created; the size check below confirms that the new
    // target took them.
    setOutputSettings(output);
    ASSERT_EQ(D3DXCreateContext(D3DX_HWLEVEL_RASTER, 0, window, 640, 480, &context), D3D_OK);
    device = context->GetD3DDevice();
    ASSERT_NE(device, nullptr);
    uint32_t w = 0, h = 0;
    context->GetTargetSize(&w, &h);
    ASSERT_EQ(w, targetWidth);
    ASSERT_EQ(h, targetHeight);
    frame.assign(size_t(w) * h * 4, 0);
    clearAll();
}

void GlTest::TearDown() {
    // The context goes while its window still exists. Back end and output settings are
    // process-wide, so both are reset for the next test.
    delete context;
    context = nullptr;
    setGraphicsBackend(nullptr);
    setOutputSettings(OutputSettings{});
    if (window) SDL_DestroyWindow(window);
}

void GlTest::readFrame() { ASSERT_EQ(context->ReadFramePixels(frame.data()), 0); }

Rgb GlTest::pixel(int x, int y) const {
    // Four bytes per pixel, rows from the top: at width 640, pixel (10, 2) starts at byte (2 * 640
    // + 10) * 4 = 5160.
    const uint8_t* p = &frame[(static_cast<size_t>(y) * targetWidth + x) * 4];
    return Rgb{p[0], p[1], p[2]};
}

void GlTest::clearAll() { context->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER); }

void GlTest::drawRect(float x0, float y0, float x1, float y1, uint32_t argb, float z) {
    const ScreenVertex v[4] = {{x0, y0, z, 1, argb, 0, 0, 0},
                               {x1, y0, z, 1, argb, 0, 1, 0},
                               {x0, y1, z, 1, argb, 0, 0, 1},
                               {x1, y1, z, 1, argb, 0, 1, 1}};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
}

IDirectDrawSurface7* GlTest::makeTexture(uint32_t format, uint32_t width, uint32_t height,
                                         const std::vector<uint32_t>& pixels,
                                         uint32_t srcFormat) {
    uint32_t flags = 0, w = width, h = height, f = format, levels = 0;
    IDirectDrawSurface7* texture = nullptr;
    EXPECT_EQ(D3DXCreateTexture(device, &flags, &w, &h, &f, nullptr, &texture, &levels), D3D_OK);
    if (!texture) return nullptr;
    const RECT rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    // Every level is loaded from the same full-size picture, with the linear filter scaling it
    // down for the smaller ones.
    for (uint32_t level = 0; level < levels; ++level)
        EXPECT_EQ(D3DXLoadTextureFromMemory(device, texture, level, pixels.data(), nullptr,
                                            srcFormat, D3DX_DEFAULT, &rect, D3DX_FT_LINEAR),
                  D3D_OK);
    return texture;
}

}  // namespace orv::test
