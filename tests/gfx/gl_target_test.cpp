// The sized render target: the picture's 640 x 480 space drawn into a
// target twice as large covers exactly the doubled pixels and gives the
// same colours inside shapes; a multisampled target resolves edges to
// mixes and leaves inner pixels alone; a stale GL error does not make a
// read fail.
#include "gfx/gl/gl_api.h"

#include <vector>

#include "gfx/d3dx.h"
#include "gfx/gl/gl_backend.h"
#include "gfx/graphics_backend.h"
#include "gfx/output_settings.h"
#include "gl_test_fixture.h"

namespace orv::test {
namespace {

class DoubleTargetTest : public GlTest {
protected:
    DoubleTargetTest() {
        targetWidth = 1280;
        targetHeight = 960;
    }

    // Remakes the context on the same window at 640 x 480, for comparison.
    void switchToPictureSize() {
        targetWidth = 640;
        targetHeight = 480;
        targetSamples = 0;
        makeContext();
    }

    // A lit quad (a point light near one corner: a gradient across it) and
    // a magnified texture on a pre-transformed quad.
    void drawShapes() {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        for (uint32_t t : {D3DTRANSFORMSTATE_WORLD, D3DTRANSFORMSTATE_VIEW, D3DTRANSFORMSTATE_PROJECTION})
            device->SetTransform(t, &identity);
        D3DMATERIAL7 material{};
        material.diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
        material.ambient = {0.2f, 0.2f, 0.2f, 1.0f};
        device->SetMaterial(&material);
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_POINT;
        light.dcvDiffuse = {1, 1, 1, 1};
        light.dvPosition = {-0.5f, 0.5f, 0.2f};
        light.dvRange = D3DLIGHT_RANGE_MAX;
        light.dvAttenuation1 = 1.5f;
        device->SetLight(0, &light);
        device->LightEnable(0, 1);
        device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF303030);
        device->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        const SceneVertex quad[4] = {{-0.5f, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 0},
                                     {0.0f, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 0},
                                     {-0.5f, -0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 0},
                                     {0.0f, -0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 0}};
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_SCENEVERTEX, quad, 4, 0), D3D_OK);

        std::vector<uint32_t> texels(16);
        for (uint32_t i = 0; i < 16; ++i) texels[i] = (i * 16) << 16 | (255 - i * 16) << 8 | (i % 4) * 80;
        IDirectDrawSurface7* t = makeTexture(D3DX_SF_R8G8B8, 4, 4, texels);
        device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        device->SetTexture(0, t);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        drawRect(400, 100, 600, 300, 0xFFFFFFFF);
        device->SetTexture(0, nullptr);
        t->Release();
    }

    // Picture pixel (x, y): the target pixel whose centre is that point.
    Rgb picturePixel(int x, int y) const {
        const int scale = int(targetWidth / 640);
        return pixel(x * scale, y * scale);
    }
};

TEST_F(DoubleTargetTest, ScreenRectCoversExactlyTheDoubledPixels) {
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    drawRect(10, 30, 20, 40, 0xFFFF0000);
    drawRect(100.5f, 100.5f, 110.5f, 110.5f, 0xFF00FF00);
    readFrame();
    // [10, 20) x [30, 40) -> target [20, 40) x [60, 80).
    EXPECT_RGB_NEAR(pixel(19, 70), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(20, 70), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(39, 70), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(40, 70), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(30, 59), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(30, 60), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(30, 79), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(30, 80), 0, 0, 0);
    // Half-pixel edges land on target pixel edges: [201, 221).
    EXPECT_RGB_NEAR(pixel(200, 210), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(201, 210), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(220, 210), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(221, 210), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(210, 200), 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(210, 201), 0, 255, 0);
}

TEST_F(DoubleTargetTest, LitAndTexturedShapesKeepTheirColours) {
    // Picture points inside the lit quad (x 160..320, y 120..360) and the
    // textured one (400..600, 100..300).
    const int points[][2] = {{170, 130}, {240, 240}, {310, 350}, {200, 300},
                             {410, 110}, {450, 150}, {500, 200}, {590, 290}, {555, 123}};
    drawShapes();
    readFrame();
    std::vector<Rgb> doubled;
    for (const auto& p : points) doubled.push_back(picturePixel(p[0], p[1]));
    switchToPictureSize();
    drawShapes();
    readFrame();
    for (size_t i = 0; i < doubled.size(); ++i) {
        SCOPED_TRACE(i);
        const Rgb single = pixel(points[i][0], points[i][1]);
        EXPECT_RGB_NEAR(doubled[i], single.r, single.g, single.b);
    }
}

class MultisampledTest : public GlTest {
protected:
    MultisampledTest() { targetSamples = 4; }
};

TEST_F(MultisampledTest, EdgesResolveToMixesInnerPixelsDoNot) {
    GLint offered = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &offered);
    if (offered < 2) GTEST_SKIP() << "no multisampling offered";
    // A white triangle with a slanted edge on black.
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    const ScreenVertex tri[3] = {{100, 100, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {300, 100, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {100, 250, 0, 1, 0xFFFFFFFF, 0, 0, 0}};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, tri, 3, 0), D3D_OK);
    readFrame();
    EXPECT_RGB_NEAR(pixel(150, 150), 255, 255, 255);
    EXPECT_RGB_NEAR(pixel(260, 150), 0, 0, 0);
    // Along the slanted edge every row has a pixel in between.
    int mixedRows = 0;
    for (int y = 110; y < 240; ++y) {
        bool mixed = false;
        for (int x = 100; x < 300; ++x) {
            const int v = pixel(x, y).r;
            if (v > 20 && v < 235) mixed = true;
        }
        mixedRows += mixed;
    }
    EXPECT_GT(mixedRows, 100);
}

// Reading a multisampled frame resolves it, and drawing goes on into the
// multisampled buffers afterwards: shapes drawn after a synchronous or an
// asynchronous read are in the next read, and an asynchronous read holds
// the frame as it was when queued.
TEST_F(MultisampledTest, DrawingGoesOnIntoTheTargetAfterReads) {
    GLint offered = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &offered);
    if (offered < 2) GTEST_SKIP() << "no multisampling offered";
    FrameSource* source = context->GetFrameSource();
    ASSERT_GT(source->slots(), 0);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    drawRect(10, 10, 50, 50, 0xFFFF0000);
    readFrame();
    drawRect(60, 10, 100, 50, 0xFF00FF00);
    ASSERT_EQ(source->begin(0), 0);
    drawRect(110, 10, 150, 50, 0xFF0000FF);
    ASSERT_EQ(source->finish(0, frame.data()), 0);
    EXPECT_RGB_NEAR(pixel(30, 30), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(80, 30), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(130, 30), 0, 0, 0);
    readFrame();
    EXPECT_RGB_NEAR(pixel(30, 30), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(80, 30), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(130, 30), 0, 0, 255);
}

// GL errors stay queued until read: one left by an unrelated call before a
// read (here an invalid enable) must not make the read fail, whether
// synchronous or asynchronous, multisampled or not.
TEST_F(MultisampledTest, AStaleGlErrorDoesNotRefuseAFrameRead) {
    FrameSource* source = context->GetFrameSource();
    ASSERT_GT(source->slots(), 0);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    drawRect(10, 10, 50, 50, 0xFFFF0000);
    glEnable(0xFFFF);  // GL_INVALID_ENUM, never read by its caller
    ASSERT_EQ(source->read(frame.data()), 0);
    EXPECT_RGB_NEAR(pixel(30, 30), 255, 0, 0);
    glEnable(0xFFFF);
    ASSERT_EQ(source->begin(1), 0);
    ASSERT_EQ(source->finish(1, frame.data()), 0);
    EXPECT_RGB_NEAR(pixel(30, 30), 255, 0, 0);
}

TEST(FollowingTarget, TargetFollowsTheWindowsSize) {
    // Native size (even on a software rasteriser): a window resized between
    // frames gets a target of its 4:3 part from the next frame on, and the
    // picture's space still maps onto it whole.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = createGlTestWindow("follow", 640, 480, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr);
    OutputSettings output;
    output.nativeOnSoftware = true;
    output.samples = 0;
    output.vsync = false;
    setOutputSettings(output);
    setGraphicsBackend(glGraphicsBackend());
    ASSERT_EQ(D3DXInitialize(), D3D_OK);
    ID3DXContext* context = nullptr;
    ASSERT_EQ(D3DXCreateContext(D3DX_HWLEVEL_RASTER, 0, window, 640, 480, &context), D3D_OK);
    uint32_t w = 0, h = 0;
    context->GetTargetSize(&w, &h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    SDL_SetWindowSize(window, 1000, 600);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (dw == 1000 && dh == 600) {
        ASSERT_EQ(context->UpdateFrame(0), D3D_OK);
        context->GetTargetSize(&w, &h);
        EXPECT_EQ(w, 800u);
        EXPECT_EQ(h, 600u);
        // A rectangle over the picture's right half covers the target's.
        IDirect3DDevice7* d = context->GetD3DDevice();
        d->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        context->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        const ScreenVertex half[4] = {{320, 0, 0, 1, 0xFF00FF00, 0, 0, 0}, {640, 0, 0, 1, 0xFF00FF00, 0, 0, 0},
                                      {320, 480, 0, 1, 0xFF00FF00, 0, 0, 0}, {640, 480, 0, 1, 0xFF00FF00, 0, 0, 0}};
        ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, half, 4, 0), D3D_OK);
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        ASSERT_EQ(context->ReadFramePixels(pixels.data()), 0);
        auto green = [&](int x, int y) { return pixels[(size_t(y) * w + x) * 4 + 1]; };
        EXPECT_EQ(green(399, 300), 0);
        EXPECT_EQ(green(400, 300), 255);
        EXPECT_EQ(green(799, 599), 255);
    } else {
        ADD_FAILURE() << "the video driver did not resize the window: " << dw << "x" << dh;
    }
    delete context;
    setGraphicsBackend(nullptr);
    setOutputSettings(OutputSettings{});
    SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace orv::test
