// renderFrame: the order of one scene frame. Today it is the frame's frame:
// it resets the scene's debug counters, clears the depth buffer (the colour
// buffer is never cleared: closed scenes and sky boxes cover every pixel),
// stores the camera and runs the scene's effect hook. Posing, sky box,
// camera, lights and object drawing slot in between as they are built.
#pragma once

#include <cstdint>

namespace orv {

struct Scene;
struct Renderer;

// Draws one frame of the scene through its current camera. Main thread,
// between beginFrame and endFrame. Does nothing without a renderer.
void renderFrame(Renderer* renderer, Scene& scene, int32_t frame);

}  // namespace orv
