// A hidden SDL window with the attributes the platform uses (core 3.3,
// 24-bit depth, double buffer), the OpenGL back end and a windowed 640 x 480
// context on it, plus helpers to draw and read pixels. The target is 640 x
// 480 single-sampled unless a derived fixture sets another size or sampling
// before SetUp (the picture's space stays 640 x 480; pixel() reads target
// pixels).
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/d3dx.h"
#include "gfx/device.h"

namespace orv::test {

struct Rgb {
    int r, g, b;
};

// One screen vertex (format 0x1C4).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

// One scene vertex (format 0x212).
struct SceneVertex {
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};

// A hidden OpenGL window with the attributes the platform asks for (core
// 3.3, 24-bit depth, double buffer); null when SDL cannot make one. The
// video subsystem must be initialised; the caller destroys the window.
SDL_Window* createGlTestWindow(const char* title, int width = 640, int height = 480,
                               uint32_t extraFlags = 0);

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // (Re)makes the context on the window with the target fields' size and
    // sampling, and clears it.
    void makeContext();

    // Reads the current frame; pixel (x, y) from the top left.
    void readFrame();
    Rgb pixel(int x, int y) const;
    // Clears colour to black and depth to 1.
    void clearAll();
    // A pre-transformed rectangle [x0, x1) x [y0, y1) of one colour, uv 0..1.
    void drawRect(float x0, float y0, float x1, float y1, uint32_t argb, float z = 0.0f);
    // A texture of the format filled with one X8R8G8B8/A8R8G8B8 picture.
    IDirectDrawSurface7* makeTexture(uint32_t format, uint32_t width, uint32_t height,
                                     const std::vector<uint32_t>& pixels,
                                     uint32_t srcFormat = D3DX_SF_X8R8G8B8);

    uint32_t targetWidth = 640, targetHeight = 480;
    int32_t targetSamples = 0;

    SDL_Window* window = nullptr;
    ID3DXContext* context = nullptr;
    IDirect3DDevice7* device = nullptr;
    std::vector<uint8_t> frame;
};

#define EXPECT_RGB_NEAR(actual, er, eg, eb)                                   \
    do {                                                                      \
        const ::orv::test::Rgb a_ = (actual);                                 \
        EXPECT_NEAR(a_.r, (er), 2);                                           \
        EXPECT_NEAR(a_.g, (eg), 2);                                           \
        EXPECT_NEAR(a_.b, (eb), 2);                                           \
    } while (0)

}  // namespace orv::test
