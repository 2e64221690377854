// Small scenes and devices for the drawing tests: a cube object with one
// material and one camera, a Renderer over the recording device, and a
// device that records nothing (for the allocation test).
#pragma once

#include <memory>

#include "gfx/recording_device.h"
#include "gfx/renderer.h"
#include "scene/scene.h"

namespace orv::test {

// A cube of half size h centred at the origin: 24 vertices with outward
// normals, 12 triangles wound right-handed about their normals, one group
// with material 0 and its octree built. One camera at (0, distance, 0)
// looking along -y with fov 60, near 1, far 1000.
std::unique_ptr<Scene> cubeScene(float h = 1.0f, float distance = 10.0f);

// A Renderer record over a recording context (the log lives in the context).
struct RecordingRenderer {
    RecordingRenderer();
    ~RecordingRenderer();
    CallLog log;
    RecordingContext context{&log, 640, 480};
    Renderer renderer;
    RecordingDevice& device() { return context.device(); }
};

}  // namespace orv::test
