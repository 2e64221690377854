// setupLights: hands a posed scene's lights to the device's per-vertex
// lighting (scene light i in device slot i) and sets its ambient colour.
// Slots a previous scene enabled beyond this scene's count are switched off.
#pragma once

#include "gfx/d3d_types.h"

namespace orv {

struct Scene;
struct SceneLight;
class IDirect3DDevice7;

void setupLights(IDirect3DDevice7* device, Scene& scene);

// The device light record for one scene light as posed now.
D3DLIGHT7 deviceLight(const SceneLight& light);

// The colour 0xFF000000 + (R << 16) + (G << 8) + B of the ambient floats.
uint32_t ambientColour(const float ambient[3]);

// Number of device slots the last setupLights call enabled (process-wide).
int32_t enabledLightCount();
void resetEnabledLightCount();

}  // namespace orv
