/*
 * Draws one scene frame by posing the scene, setting up the device's camera and lights, and then
 * drawing the objects. The order matters: lights and objects are read from the posed scene, and
 * drawObject reads the view matrix back from the device. The counters that drawObject raises start
 * from zero each frame.
 */
#include "render/frame_render.h"

#include "gfx/renderer.h"
#include "scene/light_setup.h"
#include "render/object_drawing.h"
#include "scene/pose_blend.h"
#include "scene/scene_pose.h"
#include "scene/scene.h"
#include "scene/sky_box.h"

namespace orv {

void drawSceneObjects(Renderer& renderer, Scene& scene) {
    const int32_t count = static_cast<int32_t>(scene.objects.size());
    for (int32_t i = 0; i < count; ++i) drawObject(renderer, scene, i, OpaquePass);
    // Translucent groups do not write depth, so the opaque ones have to be down first to hide what
    // lies behind them.
    for (int32_t i = 0; i < count; ++i) drawObject(renderer, scene, i, TranslucentPass);
    if (scene.preBlendHook) scene.preBlendHook();
    // This has to follow the object passes, because drawObject switches blending off after each
    // translucent group.
    renderer.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    if (scene.effectHook) scene.effectHook();
    renderer.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
}

void renderFrame(Renderer* renderer, Scene& scene, int32_t frame, float phase) {
    // Zeroed before the early return, so a frame that cannot be drawn reports nothing drawn.
    scene.drawnPolygons = 0;
    scene.drawnObjects = 0;
    scene.drawnVertices = 0;
    if (!renderer || !renderer->context || !renderer->device) return;
    renderer->context->Clear(D3DCLEAR_ZBUFFER);
    applyAnimationBlended(scene, frame, phase);
    drawSkyBox(*renderer, scene);
    setupCamera(renderer->device, scene, 0);
    setupLights(renderer->device, scene);
    drawSceneObjects(*renderer, scene);
}

}  // namespace orv
