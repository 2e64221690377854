// The shared scene texture library: the three groups in one call.
#include "generators.h"
#include "scene_textures.h"

namespace orv::gen {

bool makeSceneTextures(ContentSink& sink) {
    bool ok = makeSurfaceTextures(sink);
    ok &= makeEnvironmentMaps(sink);
    ok &= makeMaterialTextures(sink);
    return ok;
}

}  // namespace orv::gen
