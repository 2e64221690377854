// Pixel tests of the OpenGL device against what Direct3D 7 draws: coverage
// of pre-transformed geometry, texture stages, blending, mip selection,
// texture formats, culling with the scene camera, and the depth range.
#include <cmath>

#include "gfx/d3dx.h"
#include "gl_test_fixture.h"

namespace orv::test {
namespace {

using PixelTest = GlTest;

TEST_F(PixelTest, ScreenRectCoversPixelsAsDirect3DDoes) {
    // Direct3D samples pixel centres at integer coordinates with a top-left
    // rule: an edge at 10.5 covers pixel 11 on, not 10; at 20.5 up to 20.
    // Whole-number edges cover [x0, x1).
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    drawRect(10.5f, 30.5f, 20.5f, 40.5f, 0xFFFF0000);
    drawRect(100.0f, 100.0f, 110.0f, 110.0f, 0xFF00FF00);
    readFrame();
    EXPECT_RGB_NEAR(pixel(10, 35), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(11, 35), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(20, 35), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(21, 35), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(15, 30), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(15, 31), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(15, 40), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(15, 41), 0, 0, 0);
    // Row 0 is the top of the picture.
    EXPECT_RGB_NEAR(pixel(99, 105), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(100, 100), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(109, 109), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(110, 105), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(105, 110), 0, 0, 0);
}

TEST_F(PixelTest, TextureCoordinatesAreTakenAtDirect3DPixelCentres) {
    // A 2 x 2 texture (left texels black, right white) on a 2 x 2 pixel
    // quad with coordinates 0..1: Direct3D evaluates pixel x at x itself,
    // so u is 0 and 0.5 -- both half way between a black and a white texel
    // (with wrapping), grey. Sampling at GL's own centres would give black
    // and white.
    IDirectDrawSurface7* t = makeTexture(D3DX_SF_R8G8B8, 2, 2, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF});
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetTexture(0, t);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    drawRect(100, 100, 102, 102, 0xFFFFFFFF);
    readFrame();
    EXPECT_RGB_NEAR(pixel(100, 100), 128, 128, 128);
    EXPECT_RGB_NEAR(pixel(101, 101), 128, 128, 128);
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(PixelTest, StageOneBlendsByTextureFactorAlpha) {
    // Stage 0 = texture A x lit colour (white: lighting off); stage 1 lerps
    // to texture B by the factor's alpha, reading coordinate set 1.
    IDirectDrawSurface7* a = makeTexture(D3DX_SF_R8G8B8, 4, 4, std::vector<uint32_t>(16, 0x00C81E64));
    IDirectDrawSurface7* b = makeTexture(D3DX_SF_R8G8B8, 4, 4, std::vector<uint32_t>(16, 0x00147896));
    const SceneVertex quad[4] = {
        {-1, 1, 0.5f, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 0.5f, 0, 0, 1, 1, 0, 1, 0},
        {-1, -1, 0.5f, 0, 0, 1, 0, 1, 0, 1}, {1, -1, 0.5f, 0, 0, 1, 1, 1, 1, 1}};
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetTexture(0, a);
    device->SetTexture(1, b);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    for (uint32_t factor : {0u, 76u, 255u}) {
        SCOPED_TRACE(factor);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, factor * 0x01010101u);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_SCENEVERTEX, quad, 4, 0), D3D_OK);
        readFrame();
        const double t = factor / 255.0;
        EXPECT_RGB_NEAR(pixel(320, 240), std::lround(0x14 * t + 0xC8 * (1 - t)),
                        std::lround(0x78 * t + 0x1E * (1 - t)), std::lround(0x96 * t + 0x64 * (1 - t)));
    }
    // Disabled again: texture A alone; unbound stage 0: the lit colour alone.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_SCENEVERTEX, quad, 4, 0);
    readFrame();
    EXPECT_RGB_NEAR(pixel(5, 5), 0xC8, 0x1E, 0x64);
    device->SetTexture(0, nullptr);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_SCENEVERTEX, quad, 4, 0);
    readFrame();
    EXPECT_RGB_NEAR(pixel(5, 5), 255, 255, 255);
    a->Release();
    b->Release();
}

TEST_F(PixelTest, AlphaBlendingWithTheDemosFactors) {
    struct Case {
        uint32_t src, dst;
        double (*mix)(double s, double d, double a);
    };
    const Case cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, [](double s, double d, double a) { return s * a + d * (1 - a); }},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, [](double s, double d, double a) { return std::min(1.0, s * a + d); }},
        {D3DBLEND_ONE, D3DBLEND_ONE, [](double s, double d, double) { return std::min(1.0, s + d); }},
    };
    const double dst[3] = {0x20 / 255.0, 0x80 / 255.0, 0xC0 / 255.0};
    const double src[3] = {0xF0 / 255.0, 0x40 / 255.0, 0x60 / 255.0};
    const double alpha = 0x66 / 255.0;
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src * 100 + c.dst);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        drawRect(0, 0, 640, 480, 0xFF2080C0);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, c.src);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.dst);
        drawRect(0, 0, 640, 480, 0x66F04060);
        readFrame();
        EXPECT_RGB_NEAR(pixel(320, 240), std::lround(255 * c.mix(src[0], dst[0], alpha)),
                        std::lround(255 * c.mix(src[1], dst[1], alpha)),
                        std::lround(255 * c.mix(src[2], dst[2], alpha)));
    }
}

// Debug lines draw with the context's own font and blend function, behind
// the device's back. The next frame starts with opaque drawing and then
// blends with the factors of the text layer (ONE, ONE) or of a flare
// (SRCALPHA, ONE), the same ones the frame before ended with: they must
// reach GL again, not be taken for what GL already holds.
TEST_F(PixelTest, BlendFactorsAfterDebugTextAreTheDevices) {
    struct Case {
        uint32_t src, dst;
        int r, g, b;  // 0x80006400 over 0xFF640000
    };
    const Case cases[] = {{D3DBLEND_ONE, D3DBLEND_ONE, 100, 100, 0},
                          {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 100, 50, 0}};
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src * 100 + c.dst);
        // Frame 1: a blended draw, then the debug lines, then presentation.
        clearAll();
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, c.src);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.dst);
        drawRect(0, 0, 8, 8, 0x80006400);
        ASSERT_EQ(context->DrawDebugText(0.5f, 0.1f, 0xFFFFFF, "12.3 fps"), D3D_OK);
        ASSERT_EQ(context->UpdateFrame(0), D3D_OK);
        // Frame 2: opaque first, then the same blend.
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        drawRect(100, 100, 200, 200, 0xFF640000);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        drawRect(100, 100, 200, 200, 0x80006400);
        readFrame();
        EXPECT_RGB_NEAR(pixel(150, 150), c.r, c.g, c.b);
    }
}

TEST_F(PixelTest, MinifiedTextureSamplesTheNearestMipLevel) {
    // A 64 x 64 texture whose levels are solid red, green, blue, ... drawn
    // 64 / 2^k pixels wide shows level k (bilinear within it, point between).
    IDirectDrawSurface7* texture = nullptr;
    uint32_t flags = 0, w = 64, h = 64, format = D3DX_SF_R8G8B8, levels = 0;
    ASSERT_EQ(D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr, &texture, &levels), D3D_OK);
    ASSERT_EQ(levels, 7u);
    const uint32_t colours[7] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    for (uint32_t level = 0; level < levels; ++level) {
        const std::vector<uint32_t> solid(64 * 64, colours[level]);
        const RECT rect{0, 0, 64, 64};
        ASSERT_EQ(D3DXLoadTextureFromMemory(device, texture, level, solid.data(), nullptr,
                                            D3DX_SF_X8R8G8B8, D3DX_DEFAULT, &rect, D3DX_FT_LINEAR),
                  D3D_OK);
    }
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetTexture(0, texture);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTFP_POINT);
    }
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        const float size = 64.0f / float(1 << level);
        drawRect(100, 100, 100 + size, 100 + size, 0xFFFFFFFF);
        readFrame();
        const uint32_t c = colours[level];
        EXPECT_RGB_NEAR(pixel(100 + int(size / 2), 100 + int(size / 2)), int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF));
    }
    texture->Release();
}

TEST_F(PixelTest, EachTextureFormatKeepsItsChannels) {
    struct Case {
        uint32_t format;
        int r, g, b;  // 0xC86432 as stored in the format
    };
    const Case cases[] = {{D3DX_SF_R8G8B8, 0xC8, 0x64, 0x32},
                          {D3DX_SF_R5G6B5, 0xC6, 0x65, 0x31},
                          {D3DX_SF_A1R5G5B5, 0xC6, 0x63, 0x31}};
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirectDrawSurface7* t = makeTexture(c.format, 8, 8, std::vector<uint32_t>(64, 0xFFC86432),
                                             D3DX_SF_A8R8G8B8);
        ASSERT_NE(t, nullptr);
        device->SetTexture(0, t);
        drawRect(0, 0, 64, 64, 0xFFFFFFFF);
        readFrame();
        EXPECT_RGB_NEAR(pixel(32, 32), c.r, c.g, c.b);
        device->SetTexture(0, nullptr);
        t->Release();
    }
    // The one alpha bit: texture alpha selected by the stage, blended over red.
    std::vector<uint32_t> picture(64, 0xFF00FF00);
    for (int i = 0; i < 32; ++i) picture[i] = 0x0000FF00;  // top half transparent
    IDirectDrawSurface7* t = makeTexture(D3DX_SF_A1R5G5B5, 8, 8, picture, D3DX_SF_A8R8G8B8);
    drawRect(0, 0, 640, 480, 0xFFFF0000);
    device->SetTexture(0, t);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (uint32_t stage = 0; stage < 2; ++stage) device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTFP_NONE);
    drawRect(0, 0, 80, 80, 0xFFFFFFFF);
    readFrame();
    EXPECT_RGB_NEAR(pixel(40, 5), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(40, 75), 0, 255, 0);
    t->Release();
}

// The view of a scene camera: transpose of its rotation, second and third
// columns exchanged, translation from the position (the camera looks along
// its own -y with +z up on screen).
D3DXMATRIX cameraView(const D3DXQUATERNION& rotation, const D3DXVECTOR3& position) {
    D3DXMATRIX r, m;
    D3DXMatrixRotationQuaternion(&r, &rotation);
    D3DXMatrixTranspose(&m, &r);
    for (int i = 0; i < 4; ++i) std::swap(m.m[i][1], m.m[i][2]);
    for (int j = 0; j < 3; ++j)
        m.m[3][j] = -(position.x * m.m[0][j] + position.y * m.m[1][j] + position.z * m.m[2][j]);
    return m;
}

D3DXMATRIX cameraProjection(float fovDegrees, float nearClip, float farClip) {
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFov(&p, fovDegrees * 0.0027777778f * (3.1415927f + 3.1415927f),
                             0.8333333f, nearClip, -farClip);
    return p;
}

struct LitVertex {
    float x, y, z;
    uint32_t reserved, diffuse, specular;
    float u, v;
};

TEST_F(PixelTest, ClosedCubeShowsOnlyItsOuterFacesWithCounterClockwiseCulling) {
    // Faces wound counter-clockwise seen from outside (right-handed, as the
    // scene files store them), each its own colour. Depth test off, so only
    // culling decides which face ends up in the middle of the picture.
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    // +x, -x, +y, -y, +z, -z: four corners each, counter-clockwise from outside.
    const float faces[6][4][3] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}};
    struct View {
        D3DXQUATERNION rotation;
        D3DXVECTOR3 position;
        int frontFace;
    };
    const float h = std::sqrt(0.5f);
    const View views[] = {
        {{0, 0, 0, 1}, {{0, 6, 0}}, 2},   // looks along -y at the +y face
        {{0, 0, h, h}, {{-6, 0, 0}}, 1},  // turned 90 degrees about z: looks along +x
        {{h, 0, 0, h}, {{0, 0, 6}}, 4},   // turned about x: looks down -z
    };
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    const D3DXMATRIX projection = cameraProjection(60, 1, 1000);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    for (const View& view : views) {
        SCOPED_TRACE(view.frontFace);
        clearAll();
        const D3DXMATRIX v = cameraView(view.rotation, view.position);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, &v);
        // The face that must win is drawn first, the one behind it last.
        for (int k = 0; k < 6; ++k) {
            const int f = (view.frontFace + k) % 6;
            LitVertex quad[4];
            for (int i = 0; i < 4; ++i)
                quad[i] = {faces[f][i][0], faces[f][i][1], faces[f][i][2], 0, colours[f], 0, 0, 0};
            const LitVertex list[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, list, 6, 0), D3D_OK);
        }
        readFrame();
        const uint32_t c = colours[view.frontFace];
        EXPECT_RGB_NEAR(pixel(320, 240), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
    }
    // With culling off the last face drawn (behind) shows through.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    clearAll();
    const D3DXMATRIX v = cameraView(views[0].rotation, views[0].position);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &v);
    LitVertex quad[6];
    const int back = 3;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        quad[i] = {faces[back][order[i]][0], faces[back][order[i]][1], faces[back][order[i]][2], 0, colours[back], 0, 0, 0};
    device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, quad, 6, 0);
    readFrame();
    EXPECT_RGB_NEAR(pixel(320, 240), 255, 255, 0);
}

TEST_F(PixelTest, CameraProjectionKeepsNearAtZeroAndNeverClipsFar) {
    // Depth z/w is 0 at the near distance and stays below 1 for any finite
    // distance: nothing beyond the far clip is cut by the projection, and
    // depth testing still orders what is drawn.
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    const D3DXMATRIX view = cameraView({0, 0, 0, 1}, {{0, 0, 0}});
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    const D3DXMATRIX projection = cameraProjection(90, 1, 1000);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    // A square facing the camera at distance d (along world -y), size s.
    auto square = [&](float d, float s, uint32_t colour) {
        const LitVertex q[4] = {{-s, -d, -s, 0, colour, 0, 0, 0}, {-s, -d, s, 0, colour, 0, 0, 0},
                                {s, -d, -s, 0, colour, 0, 0, 0}, {s, -d, s, 0, colour, 0, 0, 0}};
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, q, 4, 0), D3D_OK);
    };
    square(10000.0f, 5000.0f, 0xFF0000FF);  // ten times the far clip: drawn
    readFrame();
    EXPECT_RGB_NEAR(pixel(320, 240), 0, 0, 255);
    square(1000.0f, 100.0f, 0xFF00FF00);    // at the far clip, in front of it
    square(0.5f, 0.1f, 0xFFFF0000);         // nearer than the near clip: cut
    readFrame();
    EXPECT_RGB_NEAR(pixel(320, 240), 0, 255, 0);
    square(5000.0f, 20000.0f, 0xFFFFFFFF);   // behind the green square: hidden there
    readFrame();
    EXPECT_RGB_NEAR(pixel(320, 240), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(5, 5), 255, 255, 255);
    square(1.001f, 0.2f, 0xFFFF0000);       // just past the near clip: drawn in front
    readFrame();
    EXPECT_RGB_NEAR(pixel(320, 240), 255, 0, 0);
}

}  // namespace
}  // namespace orv::test
