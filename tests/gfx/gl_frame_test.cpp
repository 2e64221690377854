// Whole frames on the OpenGL back end through the Renderer: set-up, debug
// text, capture, presentation into other window shapes, and no heap
// allocation while drawing.
#include "gfx/gl/gl_api.h"

#include <cstring>

#include "gfx/d3dx.h"
#include "gfx/gl/gl_backend.h"
#include "gfx/graphics_backend.h"
#include "gfx/renderer.h"
#include "gl_test_fixture.h"
#include "platform/fake_platform.h"
#include "support/alloc_counter.h"

namespace orv::test {
namespace {

// Draws complete frames on the OpenGL back end in a real SDL window and judges them by the pixels
// read back, by heap allocations counted or by the device question shown. The fixture brings up
// window, back end, D3DX and renderer in that order and takes them down from the renderer
// outwards. Its frame helper feeds the renderer's sky and main vertex buffers, then draws from
// memory and adds text between beginFrame and endFrame. The device choice and presentation tests
// do their own set-up, since they need a message box answer or windows of other shapes.
class RendererFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        window = createGlTestWindow("frame test");
        ASSERT_NE(window, nullptr);
        setGraphicsBackend(glGraphicsBackend());
        ASSERT_EQ(D3DXInitialize(), D3D_OK);
        ASSERT_EQ(createRenderer(false, window, false), 0);
        frame.resize(640 * 480 * 4);
    }
    // The renderer goes first, while the back end and the window it draws with still exist.
    void TearDown() override {
        freeRenderer();
        setGraphicsBackend(nullptr);
        SDL_DestroyWindow(window);
    }

    // One frame shaped like the demo's: depth clear, sky strip from the sky
    // buffer, lit two-stage triangles through the main buffer, an overlay
    // quad from memory with blending, debug text, present.
    void drawDemoLikeFrame(IDirectDrawSurface7* base, IDirectDrawSurface7* detail, int n) {
        Renderer* r = renderer();
        IDirect3DDevice7* d = r->device;
        beginFrame();
        r->context->Clear(D3DCLEAR_ZBUFFER);
        void* memory = nullptr;
        // Discarding gives up the old contents, so all four vertices are written again before the
        // draw. The pointer is good until Unlock, and the same variable later serves the main
        // buffer.
        r->skyVertexBuffer->Lock(DDLOCK_DISCARDCONTENTS, &memory, nullptr);
        D3DLVERTEX* sky = static_cast<D3DLVERTEX*>(memory);
        // Bit 0 of i picks the x side and bit 1 the z side, giving (-50, 50), (50, 50), (-50,
        // -50), (50, -50) at height 100, the zigzag order a strip needs.
        for (int i = 0; i < 4; ++i)
            sky[i] = D3DLVERTEX{i & 1 ? 50.f : -50.f, 100.f, i & 2 ? -50.f : 50.f, 0, 0xFFFFFFFF, 0, float(i & 1), float(i >> 1)};
        r->skyVertexBuffer->Unlock();
        d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        // With depth off the sky neither tests nor writes depth, so the triangles drawn later
        // cover it whatever their distance. Culling, depth and lighting are all put back after the
        // strip.
        d->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        d->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        d->SetTexture(0, base);
        d->DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, r->skyVertexBuffer, 0, 4, 0);
        d->SetTexture(0, nullptr);
        d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        d->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        d->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);

        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_POINT;
        light.dcvDiffuse = {1, 1, 1, 1};
        // The light moves through z = 0 to 6 as n grows, so consecutive frames differ in their
        // lighting state.
        light.dvPosition = {0, 0, float(n % 7)};
        light.dvRange = D3DLIGHT_RANGE_MAX;
        // The other two attenuation factors stay 0, so the light does not weaken with distance: 1
        // / (1 + 0 * d + 0 * d * d) = 1.
        light.dvAttenuation0 = 1;
        d->SetLight(0, &light);
        d->LightEnable(0, 1);
        d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF101010);
        r->mainVertexBuffer->Lock(DDLOCK_DISCARDCONTENTS, &memory, nullptr);
        auto* v = static_cast<SceneVertex*>(memory);
        // Lays out 20 columns by 15 rows, 0.1 apart, on the plane z = -3: vertex 0 is at (-1, -1)
        // and vertex 299 at (0.9, 0.4).
        for (int i = 0; i < 300; ++i)
            v[i] = SceneVertex{float(i % 20) * 0.1f - 1, float(i / 20) * 0.1f - 1, -3, 0, 0, 1, 0, 0, 0, 0};
        r->mainVertexBuffer->Unlock();
        // Makes 90 overlapping triangles with alternating shapes: i = 0 to 2 gives 0, 20, 2 and i
        // = 3 to 5 gives 1, 2, 41. The largest index is 89 + 2 * 20 = 129 at i = 269, well inside
        // the 300 vertices.
        for (int i = 0; i < 270; ++i) indices[i] = static_cast<uint16_t>((i / 3) + (i % 3) * (i % 2 ? 20 : 1));
        D3DMATERIAL7 material{};
        material.diffuse = {1, 1, 1, 0.5f};
        material.ambient = {1, 1, 1, 0.5f};
        d->SetTexture(0, base);
        d->SetTexture(1, detail);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
        d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        // The blend in stage 1 takes its weight from the alpha of this factor: 0x4C is 76 / 255,
        // so its two arguments mix at about 0.3 to 0.7.
        d->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x4C4C4C4C);
        d->SetMaterial(&material);
        d->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, r->mainVertexBuffer, 0, 300, indices, 270, 0);
        d->SetTexture(0, nullptr);
        // Ends the texture stages before stage 1 for the overlay and the text. The detail texture
        // stays bound there, so unbinding stage 0 alone would not be enough.
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

        d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // These vertices are already in screen pixels, so the quad covers the full 640 x 480
        // frame. Alpha 0x40 lays white over the picture at about a quarter strength.
        const D3DTLVERTEX overlay[4] = {{0, 0, 0, 1, 0x40FFFFFF, 0, 0, 0}, {640, 0, 0, 1, 0x40FFFFFF, 0, 1, 0},
                                        {0, 480, 0, 1, 0x40FFFFFF, 0, 0, 1}, {640, 480, 0, 1, 0x40FFFFFF, 0, 1, 1}};
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, overlay, 4, 0);
        d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        // The same text in black, one pixel right and down, forms a shadow. It has to come first,
        // or it would cover the white letters.
        drawDebugText(2, 2, 0x000000, "fps:25.000 polys:90");
        drawDebugText(1, 1, 0xFFFFFF, "fps:25.000 polys:90");
        endFrame();
    }

    SDL_Window* window = nullptr;
    std::vector<uint8_t> frame;
    // Kept inside the fixture object, so filling it for each frame takes no heap memory.
    uint16_t indices[270];
};

// The device question offers only what the back end can honour: the one GL
// driver the window already has, named by its renderer string. Answering
// Yes makes the renderer on it.
TEST(GlDeviceChoice, OffersTheDriverInUseAndHonoursIt) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = createGlTestWindow("choice");
    ASSERT_NE(window, nullptr);
    FakePlatform platform;
    // Holds a single answer, enough for the one question expected below.
    platform.messageBoxAnswers = {IDYES};
    setPlatform(&platform);
    setGraphicsBackend(glGraphicsBackend());
    ASSERT_EQ(D3DXInitialize(), D3D_OK);
    EXPECT_EQ(D3DXGetDeviceCount(), 1u);
    EXPECT_EQ(createRenderer(true, window, false), 0);
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes[0].caption, "Use this device?");
    // rfind with start position 0 can match at the beginning alone, so this checks the prefix. The
    // next check rules out the fallback name, leaving the driver's own.
    EXPECT_EQ(platform.messageBoxes[0].text.rfind("OpenGL: ", 0), 0u);
    EXPECT_NE(platform.messageBoxes[0].text, "OpenGL: default driver");
    freeRenderer();
    setGraphicsBackend(nullptr);
    // The fake platform is a local object, so the global pointer to it is cleared before it goes
    // out of scope.
    setPlatform(nullptr);
    SDL_DestroyWindow(window);
}

TEST_F(RendererFrameTest, DrawingFramesAllocatesNothingAfterWarmUp) {
    IDirect3DDevice7* d = renderer()->device;
    IDirectDrawSurface7* base = nullptr;
    IDirectDrawSurface7* detail = nullptr;
    uint32_t flags = 0, w = 64, h = 64, f = D3DX_SF_R5G6B5, levels = 0;
    ASSERT_EQ(D3DXCreateTexture(d, &flags, &w, &h, &f, nullptr, &base, &levels), D3D_OK);
    // The format is set anew, while size and levels carry over from the first call. It has written
    // the chain length back, so the second texture asks for 7 levels explicitly, the full chain
    // for 64 x 64.
    f = D3DX_SF_R8G8B8;
    ASSERT_EQ(D3DXCreateTexture(d, &flags, &w, &h, &f, nullptr, &detail, &levels), D3D_OK);
    // Lets whatever is allocated on first use happen before counting starts. Twenty frames also
    // run through all seven light positions.
    for (int i = 0; i < 20; ++i) drawDemoLikeFrame(base, detail, i);
    AllocationScope scope;
    for (int i = 0; i < 200; ++i) drawDemoLikeFrame(base, detail, i);
    EXPECT_EQ(scope.count(), 0u);
    base->Release();
    detail->Release();
}

// Frames read back through the pixel buffers, collected two frames later,
// equal the synchronous read of the same frame, pixel for pixel, and the
// read-back allocates nothing.
TEST_F(RendererFrameTest, AsynchronousReadBackMatchesTheSynchronousRead) {
    FrameSource* source = frameSource();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->slots(), 3);
    EXPECT_EQ(source->format(), (FrameFormat{640, 480, 640 * 4, kFrameRgbaTopDown}));
    IDirect3DDevice7* d = renderer()->device;
    // Leaves the frame open: the caller reads the picture or queues the read and then calls
    // endFrame itself, so both kinds of read happen at the same point of the frame.
    auto drawFrame = [&](int n) {
        beginFrame();
        renderer()->context->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        d->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        // Red rises by 40 and blue falls by 20 per frame, and the quad's left edge moves by 10
        // pixels. No two of the six frames are alike, so data from a wrong slot or frame cannot
        // pass the comparison.
        const uint32_t colour = 0xFF000000u | uint32_t(n * 40) << 16 | uint32_t(255 - n * 20);
        const D3DTLVERTEX quad[4] = {{float(10 * n), 0, 0, 1, colour, 0, 0, 0}, {640, 0, 0, 1, colour, 0, 1, 0},
                                     {float(10 * n), 300, 0, 1, colour, 0, 0, 1}, {640, 300, 0, 1, colour, 0, 1, 1}};
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, 0);
        d->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    };
    // All buffers are sized before counting begins, so that the test's own memory does not show up
    // in the count.
    std::vector<std::vector<uint8_t>> expected(6, std::vector<uint8_t>(640 * 480 * 4));
    std::vector<uint8_t> got(640 * 480 * 4);
    for (int n = 0; n < 6; ++n) {
        drawFrame(n);
        ASSERT_EQ(source->read(expected[n].data()), 0);
        endFrame();
    }
    for (int pass = 0; pass < 2; ++pass) {
        AllocationScope scope;
        for (int n = 0; n < 6; ++n) {
            drawFrame(n);
            // Three slots serve a delay of two frames: frame 0 goes into slot 0 and is collected
            // during frame 2, just before frame 3 takes the slot again.
            ASSERT_EQ(source->begin(n % 3), 0);
            endFrame();
            if (n >= 2) {
                ASSERT_EQ(source->finish((n - 2) % 3, got.data()), 0);
                EXPECT_EQ(got, expected[n - 2]) << "frame " << n - 2;
            }
        }
        // The loop above stops with frames 4 and 5 still queued in slots 1 and 2. Collecting them
        // leaves all slots empty for the next pass.
        for (int n = 4; n < 6; ++n) {
            ASSERT_EQ(source->finish(n % 3, got.data()), 0);
            EXPECT_EQ(got, expected[n]) << "frame " << n;
        }
        // The first pass is the warm-up, and the count has to be zero in the second.
        if (pass == 1) {
            EXPECT_EQ(scope.count(), 0u);
        }
    }
    // A slot with nothing queued, or out of range, fails.
    EXPECT_EQ(source->finish(0, got.data()), -1);
    EXPECT_EQ(source->begin(3), -1);
}

TEST_F(RendererFrameTest, DebugTextIsDrawnWithTheTextCornerAtThePixel) {
    Renderer* r = renderer();
    r->context->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    beginFrame();
    ASSERT_EQ(drawDebugText(320, 240, 0xFFFFFF, "MMMM"), D3D_OK);
    endFrame();
    ASSERT_EQ(frameSource()->read(frame.data()), 0);
    // The bounds start outside the frame on the far side, so the first lit pixel replaces them.
    // With no lit pixel they stay there and the checks below fail.
    int minX = 640, minY = 480, maxX = -1, lit = 0;
    // Looks at the red byte alone, which is enough for white text.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (frame[(y * 640 + x) * 4] > 128) {
                ++lit;
                minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x);
            }
    EXPECT_GT(lit, 40);
    // Glyphs start at the corner (a pixel or two of side bearing) and the
    // four cells run to the right of it.
    EXPECT_GE(minX, 320);
    EXPECT_LE(minX, 323);
    EXPECT_GE(minY, 240);
    EXPECT_LE(minY, 245);
    // The right edge lies more than 20 pixels from the start, which one narrow glyph would not
    // reach.
    EXPECT_GT(maxX, 340);
    // The frame bracket presented and left the picture readable; alpha is opaque.
    EXPECT_EQ(frame[3], 255);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST(Presentation, FrameIsScaledIntoTheDrawableWithBars) {
    // The 640 x 480 frame keeps 4:3 in windows of other shapes: a red block
    // at the frame's top left lands at the picture's top left corner, the
    // bars stay black. Read back from the window's framebuffer (the
    // offscreen driver keeps it after presenting).
    struct Case {
        int width, height;
        int left, top, scale;  // picture's corner in the window, from the top
    };
    // The scale is the smaller of the two side ratios and the rest is split between two bars. At
    // 960 x 480 it is 1, leaving (960 - 640) / 2 = 160 on the left; at 1280 x 1024 it is min(2,
    // 2.13) = 2, giving a 1280 x 960 picture with (1024 - 960) / 2 = 32 above it.
    for (const Case& c : {Case{960, 480, 160, 0, 1}, Case{1280, 1024, 0, 32, 2}}) {
        SCOPED_TRACE(c.width);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        SDL_Window* window = createGlTestWindow("present", c.width, c.height);
        ASSERT_NE(window, nullptr);
        setGraphicsBackend(glGraphicsBackend());
        ASSERT_EQ(D3DXInitialize(), D3D_OK);
        ID3DXContext* context = nullptr;
        ASSERT_EQ(D3DXCreateContext(D3DX_HWLEVEL_RASTER, 0, window, 640, 480, &context), D3D_OK);
        IDirect3DDevice7* d = context->GetD3DDevice();
        d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        const D3DTLVERTEX all[4] = {{0, 0, 0, 1, 0xFF0000FF, 0, 0, 0}, {640, 0, 0, 1, 0xFF0000FF, 0, 0, 0},
                                    {0, 480, 0, 1, 0xFF0000FF, 0, 0, 0}, {640, 480, 0, 1, 0xFF0000FF, 0, 0, 0}};
        const D3DTLVERTEX corner[4] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0, 0}, {10, 0, 0, 1, 0xFFFF0000, 0, 0, 0},
                                       {0, 10, 0, 1, 0xFFFF0000, 0, 0, 0}, {10, 10, 0, 1, 0xFFFF0000, 0, 0, 0}};
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, all, 4, 0);
        // Drawn after the blue quad that fills the frame, so the 10 x 10 red block lies on top of
        // it.
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, corner, 4, 0);
        ASSERT_EQ(context->UpdateFrame(0), D3D_OK);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        ASSERT_EQ(w, c.width);
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        // Framebuffer 0 is the window's own, so the pixels read are those after scaling and not
        // the 640 x 480 frame.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        auto at = [&](int x, int yFromTop) {
            // OpenGL returns the bottom row first, so a row counted from the top is turned round:
            // yFromTop = 0 reads row h - 1.
            const uint8_t* p = &pixels[(size_t(h - 1 - yFromTop) * w + x) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        const int inside = c.scale * 5;  // middle of the red block
        EXPECT_RGB_NEAR(at(c.left + inside, c.top + inside), 255, 0, 0);
        // Frame column 15 lies 5 pixels beyond the block's edge, so blue here bounds the size of
        // the red block.
        EXPECT_RGB_NEAR(at(c.left + 15 * c.scale, c.top + inside), 0, 0, 255);
        // Tests the last pixel before the picture, column 159 in the first case. The guards are
        // needed because each window has bars on one axis only.
        if (c.left > 0) EXPECT_RGB_NEAR(at(c.left - 1, c.top + inside), 0, 0, 0);
        if (c.top > 0) EXPECT_RGB_NEAR(at(c.left + inside, c.top - 1), 0, 0, 0);
        // The point mirrored through the window's centre, (794, 474) in the first case, must be
        // blue: the picture reaches the opposite corner and is not turned upside down.
        EXPECT_RGB_NEAR(at(w - 1 - c.left - inside, h - 1 - c.top - inside), 0, 0, 255);
        // The context goes before the back end is reset and the window destroyed, so the next case
        // starts afresh.
        delete context;
        setGraphicsBackend(nullptr);
        SDL_DestroyWindow(window);
    }
}

}  // namespace
}  // namespace orv::test
