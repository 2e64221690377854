// The order of one whole frame as the device sees it: a golden call log of
// renderFrame over a scene with a sky box, a light, an opaque and a
// translucent object and both hooks.
#include "render/frame_render.h"

#include <gtest/gtest.h>

#include "gfx/d3dx.h"
#include "render_test_scene.h"
#include "scene/light_setup.h"
#include "scene/sky_box.h"

namespace orv {
namespace {

CallLog* gHookLog = nullptr;

void markPreBlend() { gHookLog->add("preBlendHook()"); }
void markEffects() { gHookLog->add("effectHook()"); }

TEST(FrameOrder, GoldenFrameWithSkyBoxBothPassesAndHooks) {
    test::RecordingRenderer r;
    auto scene = test::cubeScene();
    // A second, translucent additive cube beside the first, moved by a track.
    scene->objects.push_back(std::move(test::cubeScene()->objects[0]));
    scene->objectCount = 2;
    scene->materials.resize(2);  // before any reference is taken
    scene->materials[1].opacity = 0.5f;
    scene->materials[1].additive = 1;
    scene->objects[0].groups[0].material = &scene->materials[0];
    scene->objects[1].groups[0].material = &scene->materials[1];
    AnimationTrack track;
    track.node = &scene->objects[1].transform;
    track.samples.resize(2);
    track.samples[1].position[0] = 3.0f;
    scene->tracks.push_back(std::move(track));
    scene->frameCount = 2;
    scene->lights.resize(1);
    scene->lights[0].transform.position[2] = 5.0f;
    scene->ambient[0] = scene->ambient[1] = scene->ambient[2] = 0.5f;
    resetEnabledLightCount();

    SkyBox sky;
    for (IDirectDrawSurface7*& face : sky.faces)
        ASSERT_EQ(r.device().CreateTexture(8, 8, D3DX_SF_R5G6B5, 1, &face), D3D_OK);
    scene->skyBox = &sky;
    gHookLog = &r.log;
    scene->preBlendHook = markPreBlend;
    scene->effectHook = markEffects;
    r.log.clear();

    renderFrame(&r.renderer, *scene, 1);
    gHookLog = nullptr;

    // Depth-only clear; the pose before anything is drawn; the sky box
    // through the translation-free view before the scene camera; lights;
    // every opaque group, then every translucent one; the pre-blend hook;
    // blending on around the effect hook only.
    const std::string identity = "[1.0000 0.0000 0.0000 0.0000; 0.0000 1.0000 0.0000 0.0000; "
                                 "0.0000 0.0000 1.0000 0.0000; 0.0000 0.0000 0.0000 1.0000]";
    const std::string moved = "[1.0000 0.0000 0.0000 0.0000; 0.0000 1.0000 0.0000 0.0000; "
                              "0.0000 0.0000 1.0000 0.0000; 3.0000 0.0000 0.0000 1.0000]";
    const std::string skyView = "[1.0000 0.0000 0.0000 0.0000; 0.0000 0.0000 1.0000 0.0000; "
                                "0.0000 1.0000 0.0000 0.0000; 0.0000 0.0000 0.0000 1.0000]";
    const std::string view = "[1.0000 0.0000 0.0000 0.0000; 0.0000 0.0000 1.0000 0.0000; "
                             "0.0000 1.0000 0.0000 0.0000; 0.0000 0.0000 -10.0000 1.0000]";
    const std::string projection = "[1.4434 0.0000 0.0000 0.0000; 0.0000 1.7321 0.0000 0.0000; "
                                   "0.0000 0.0000 -0.9990 -1.0000; 0.0000 0.0000 -0.9990 0.0000]";
    const std::string opaque = "(1.0000, 1.0000, 1.0000, 1.0000)";
    const std::string half = "(1.0000, 1.0000, 1.0000, 0.5000)";
    const std::string black = "(0.0000, 0.0000, 0.0000, 0.0000)";
    std::string expected = "Clear(2)\n"
                           "Lock(vb#1, 0x2000)\n"
                           "Unlock(vb#1)\n"
                           "SetTransform(2, " + skyView + ")\n"
                           "SetTransform(3, " + projection + ")\n"
                           "SetTransform(1, " + identity + ")\n"
                           "SetRenderState(22, 1)\n"
                           "SetRenderState(7, 0)\n"
                           "SetRenderState(137, 0)\n";
    for (int face = 0; face < 6; ++face) {
        expected += "SetTexture(0, tex#" + std::to_string(2 + face) + ")\n"
                    "DrawPrimitiveVB(5, vb#1, " + std::to_string(4 * face) + ", 4, 0)\n"
                    "SetTexture(0, null)\n";
    }
    expected +=
        "SetRenderState(22, 3)\n"
        "SetRenderState(7, 1)\n"
        "SetRenderState(137, 1)\n"
        // The scene camera, then its light and ambient colour.
        "SetTransform(2, " + view + ")\n"
        "SetTransform(3, " + projection + ")\n"
        "SetLight(0, type=1 diffuse=" + opaque + " specular=" + opaque + " ambient=" + black +
        " position=(0.0000, 0.0000, 5.0000) direction=(0.0000, -0.7071, 0.0000) range=1.8447e+19 "
        "falloff=1.0000 attenuation=(1.0000, 0.0000, 0.0000) theta=-0.0175 phi=-0.0175)\n"
        "LightEnable(0, 1)\n"
        "SetRenderState(139, 0xFF7F7F7F)\n"
        // Opaque pass: the first cube draws, the translucent one only places itself.
        "GetTransform(2)\n"
        "SetTransform(1, " + identity + ")\n"
        "Lock(vb#0, 0x2000)\n"
        "Unlock(vb#0)\n"
        "SetMaterial(diffuse=" + opaque + " ambient=" + opaque + " specular=" + black + " emissive=" + black +
        " power=0.0000)\n"
        "DrawIndexedPrimitiveVB(4, vb#0, 0, 24, 36, 0)\n"
        "SetTexture(0, null)\n"
        "SetTextureStageState(1, 1, 1)\n"
        "GetTransform(2)\n"
        "SetTransform(1, " + moved + ")\n"
        // Translucent pass: the other way round, with blending and no depth writes.
        "GetTransform(2)\n"
        "SetTransform(1, " + identity + ")\n"
        "GetTransform(2)\n"
        "SetTransform(1, " + moved + ")\n"
        "Lock(vb#0, 0x2000)\n"
        "Unlock(vb#0)\n"
        "SetRenderState(27, 1)\n"
        "SetRenderState(14, 0)\n"
        "SetTextureStageState(0, 4, 2)\n"
        "SetTextureStageState(0, 5, 0)\n"
        "SetRenderState(20, 2)\n"
        "SetRenderState(19, 5)\n"
        "SetMaterial(diffuse=" + half + " ambient=" + half + " specular=" + black + " emissive=" + black +
        " power=0.0000)\n"
        "DrawIndexedPrimitiveVB(4, vb#0, 0, 24, 36, 0)\n"
        "SetTexture(0, null)\n"
        "SetRenderState(27, 0)\n"
        "SetRenderState(14, 1)\n"
        "SetTextureStageState(1, 1, 1)\n"
        "preBlendHook()\n"
        "SetRenderState(27, 1)\n"
        "effectHook()\n"
        "SetRenderState(27, 0)\n";
    EXPECT_EQ(r.log.text(), expected);
    EXPECT_EQ(scene->drawnObjects, 4);
    EXPECT_EQ(scene->drawnPolygons, 24);
    EXPECT_EQ(scene->drawnVertices, 48);
}

}  // namespace
}  // namespace orv
