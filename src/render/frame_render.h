// renderFrame: the fixed order of one scene frame. Counters reset, depth
// cleared (never the colour buffer: sky boxes and closed scenes cover every
// pixel), the scene posed, the sky box, the camera, the lights, every
// object's opaque groups, then every object's translucent groups, then the
// effect hook with alpha blending on.
#pragma once

#include <cstdint>

namespace orv {

struct Scene;
struct Renderer;

// Draws one frame of the scene through its current camera. Main thread,
// between beginFrame and endFrame. Does nothing without a renderer. A phase
// in (0, 1) poses the scene that far towards the next frame (pose_blend.h);
// 0 poses the frame itself.
void renderFrame(Renderer* renderer, Scene& scene, int32_t frame, float phase = 0.0f);

// Both object passes and the hooks (the last step of renderFrame).
void drawSceneObjects(Renderer& renderer, Scene& scene);

}  // namespace orv
