// A small software rasteriser for looking at generated scenes before the
// engine draws them: the engine's camera convention and projection,
// counter-clockwise culling, per-vertex Lambert lighting from the scene's
// lights, flat colours standing in for textures, z-buffer, additive and
// blended translucency. Writes PNG contact sheets. A checking aid only:
// no textures, no sky box, no flares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/scene_builder.h"

namespace orv::scenegen {

struct PreviewShot {
    int frame;
    int camera;
};

// Renders the shots into one sheet of `columns` tiles of w × h and writes
// it as a PNG. Returns false when the file cannot be written.
bool writePreviewSheet(const BakedScene& scene, const std::vector<PreviewShot>& shots, int w, int h, int columns,
                       const std::string& path);

}  // namespace orv::scenegen
