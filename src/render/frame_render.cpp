#include "render/frame_render.h"

#include "gfx/renderer.h"
#include "scene/scene.h"

namespace orv {

void renderFrame(Renderer* renderer, Scene& scene, int32_t /*frame*/) {
    scene.drawnPolygons = 0;
    scene.drawnVertices = 0;
    scene.drawnObjects = 0;
    if (!renderer || !renderer->context) return;
    renderer->context->Clear(D3DCLEAR_ZBUFFER);
    if (scene.effectHook) scene.effectHook();
}

}  // namespace orv
