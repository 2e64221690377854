// The scene effect hook as the frame calls it: the golden call log of one
// frame (text layer, flares, then the overlay, with the states each sets and
// restores), the overlay noise drawn once per jittered frame, nothing drawn
// when the context is not wired, and no heap allocation per frame.
#include <gtest/gtest.h>

#include "effects_fixtures.h"
#include "gfx/d3dx.h"
#include "gfx/recording_device.h"
#include "gfx/renderer.h"
#include "overlay/effect_context.h"
#include "overlay/scene_effects.h"
#include "scene/scene.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

int32_t gTextTime = -1;
int32_t gTextFrame = -1;

// Stands in for the text layer: remembers the clock and leaves a mark in
// the log where it runs.
void stubTextLayer(IDirect3DDevice7* device, int32_t time, int32_t frame) {
    gTextTime = time;
    gTextFrame = frame;
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
}

class SceneEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetEffectContext(); }
    void TearDown() override { test::resetEffectContext(); }

    // Wires the context to device with the clock at `time`.
    EffectContext& wire(IDirect3DDevice7* device, int32_t time) {
        renderer_.device = device;
        time_ = time;
        frame_ = time / 40;
        EffectContext& context = effectContext();
        context.renderer = &renderer_;
        context.currentTime = &time_;
        context.currentFrame = &frame_;
        return context;
    }
    void setTime(int32_t time) {
        time_ = time;
        frame_ = time / 40;
    }

    Renderer renderer_;
    int32_t time_ = 0;
    int32_t frame_ = 0;
};

// Frame 1960: the hall flares, then the white flash of row 5 over them.
TEST_F(SceneEffectsTest, GoldenFrameWithFlareAndOverlay) {
    RecordingDevice device;
    IDirectDrawSurface7* textures[8] = {};
    for (IDirectDrawSurface7*& t : textures)
        ASSERT_EQ(device.CreateTexture(8, 8, D3DX_SF_R8G8B8, 1, &t), D3D_OK);
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    device.SetTransform(D3DTRANSFORMSTATE_VIEW, &view);

    SceneObject lamp;
    lamp.name = "FLARE02";
    lamp.transform.position[2] = -100.0f;

    EffectContext& context = wire(&device, 78400);
    for (int i = 0; i < 6; ++i) context.overlayPictures[i] = textures[i];
    context.flarePictures[0] = textures[6];
    context.flarePictures[1] = textures[7];
    context.flareNodes.hall[1] = &lamp;  // the other hall nodes were not found
    context.textLayer = stubTextLayer;

    device.clearLog();
    runSceneEffects();
    EXPECT_EQ(gTextTime, 78400);
    EXPECT_EQ(gTextFrame, 1960);
    // Angle 78400 x 0.0025 = 196 rad: corner 0 at 15 x (cos - sin, sin + cos)
    // around the lamp; the flash is at alpha 80 / 240 x 255 = 85.
    EXPECT_EQ(device.log(),
              "SetTextureStageState(0, 4, 2)\n"
              "SetTextureStageState(0, 5, 0)\n"
              "SetRenderState(20, 2)\n"
              "SetRenderState(19, 2)\n"
              "SetRenderState(14, 0)\n"
              "SetRenderState(20, 2)\n"
              "SetRenderState(19, 5)\n"
              "SetTransform(1, [1.0000 0.0000 0.0000 0.0000; 0.0000 1.0000 0.0000 0.0000; "
              "0.0000 0.0000 1.0000 0.0000; 0.0000 0.0000 0.0000 1.0000])\n"
              "GetTransform(2)\n"
              "SetTexture(0, tex#7)\n"
              "SetRenderState(137, 0)\n"
              "SetRenderState(22, 1)\n"
              "DrawPrimitive(6, 0x1E2, 4, 0) v=[(-8.9560 19.2299 -100.0000 #FFFEFEFE 0.0000 0.0000), "
              "(19.2299 8.9560 -100.0000 #FFFEFEFE 1.0000 0.0000), "
              "(8.9560 -19.2299 -100.0000 #FFFEFEFE 1.0000 1.0000), "
              "(-19.2299 -8.9560 -100.0000 #FFFEFEFE 0.0000 1.0000)]\n"
              "SetRenderState(137, 1)\n"
              "SetRenderState(22, 3)\n"
              "SetTexture(0, null)\n"
              "SetRenderState(14, 1)\n"
              "SetTexture(0, tex#2)\n"
              "SetRenderState(137, 0)\n"
              "SetRenderState(7, 0)\n"
              "SetRenderState(20, 6)\n"
              "SetRenderState(19, 5)\n"
              "DrawPrimitive(5, 0x1C4, 4, 0) v=[(0.0000 0.0000 0.0000 1.0000 #55FFFFFF 0.0000 0.0000), "
              "(640.0000 0.0000 0.0000 1.0000 #55FFFFFF 1.0000 0.0000), "
              "(0.0000 480.0000 0.0000 1.0000 #55FFFFFF 0.0000 1.0000), "
              "(640.0000 480.0000 0.0000 1.0000 #55FFFFFF 1.0000 1.0000)]\n"
              "SetRenderState(137, 1)\n"
              "SetRenderState(7, 1)\n"
              "SetTexture(0, null)\n");
    for (IDirectDrawSurface7* t : textures) t->Release();
}

TEST_F(SceneEffectsTest, JitterTakesOneNoiseValuePerFrame) {
    test::QuietDevice device;
    wire(&device, 1235 * 40);
    runSceneEffects();
    ASSERT_EQ(device.drawCalls, 1);
    EXPECT_FLOAT_EQ(device.screenVertex(0).tu, 16838.0f / 32767.0f);
    EXPECT_FLOAT_EQ(device.screenVertex(3).tv, 1.0f + 16838.0f / 32767.0f);
    setTime(1236 * 40);
    runSceneEffects();
    EXPECT_FLOAT_EQ(device.screenVertex(0).tu, 5758.0f / 32767.0f);
    // A frame without an overlay draws nothing and leaves the noise alone.
    setTime(1000 * 40);
    runSceneEffects();
    EXPECT_EQ(device.drawCalls, 2);
    OverlayNoise twice;
    twice.next();
    twice.next();
    EXPECT_EQ(effectContext().overlayNoise.seed, twice.seed);
}

TEST_F(SceneEffectsTest, NothingDrawnUntilWired) {
    test::QuietDevice device;
    runSceneEffects();  // empty context
    EffectContext& context = wire(&device, 26000);
    context.currentTime = nullptr;
    runSceneEffects();
    context.currentTime = &time_;
    context.currentFrame = nullptr;
    runSceneEffects();
    context.currentFrame = &frame_;
    renderer_.device = nullptr;
    runSceneEffects();
    EXPECT_EQ(device.drawCalls, 0);
    EXPECT_EQ(context.overlayCursor, 0);
    // Wired, the same frame draws the title logo; missing pictures are bound
    // as null and drawn all the same.
    renderer_.device = &device;
    runSceneEffects();
    EXPECT_EQ(device.drawCalls, 1);
    EXPECT_EQ(device.lastDrawTexture, nullptr);
}

TEST_F(SceneEffectsTest, WholeDemoAllocatesNothingPerFrame) {
    test::QuietDevice device;
    D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&device.transforms[D3DTRANSFORMSTATE_VIEW]));
    SceneObject nodes[8];
    EffectContext& context = wire(&device, 0);
    for (int i = 0; i < 4; ++i) {
        context.flareNodes.car[i] = &nodes[i];
        context.flareNodes.hall[i] = &nodes[4 + i];
    }
    context.textLayer = stubTextLayer;
    runSceneEffects();  // warm-up

    test::AllocationScope scope;
    for (int32_t time = 0; time < 4920 * 40; time += 40) {
        setTime(time);
        runSceneEffects();
    }
    EXPECT_EQ(scope.count(), 0u);
    // 942 overlay frames up to frame 4919 and (1964 - 1240 + 2515 - 1964) x 4 flares.
    EXPECT_EQ(device.drawCalls, 942 + 1275 * 4);
    EXPECT_EQ(context.overlayCursor, kOverlayRowCount - 1);  // black holds to frame 4920
}

}  // namespace
}  // namespace orv
