// The shared scene texture library, in three groups: tiling surfaces,
// sphere-mapped environments, and material and utility pictures. Names are
// fixed: the scene files refer to them.
#pragma once

#include "content_sink.h"

namespace orv::gen {

bool makeSurfaceTextures(ContentSink& sink);      // brick, plaster, asphalt, tiles, marble, ...
bool makeEnvironmentMaps(ContentSink& sink);      // chrome, chromewarm, glass
bool makeMaterialTextures(ContentSink& sink);     // metal, screen, detail, checker, plastic, carpaint, rust.pcx

}  // namespace orv::gen
