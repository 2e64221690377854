// The process-wide record the scene effect hook works from. The hook has no
// arguments (scenes hold it as a plain function), so the driver fills this
// record at start-up: the renderer, the overlay and flare pictures, pointers
// to its clock values and the text layer to call. The hook's own state (the
// flare nodes, the overlay cursor, the overlay noise) lives here too. Nothing
// here is owned: the pictures and the renderer belong to the driver.
#pragma once

#include <cstdint>

#include "overlay/flare_nodes.h"
#include "overlay/overlay_schedule.h"

namespace orv {

struct Renderer;
class IDirect3DDevice7;
class IDirectDrawSurface7;

using TextLayerFunction = void (*)(IDirect3DDevice7* device, int32_t currentTime,
                                   int32_t currentFrame);

struct EffectContext {
    // Set by the driver at start-up.
    Renderer* renderer = nullptr;
    IDirectDrawSurface7* overlayPictures[kOverlayPictureCount] = {};
    IDirectDrawSurface7* flarePictures[2] = {};
    const int32_t* currentTime = nullptr;   // the driver's clock, read each frame
    const int32_t* currentFrame = nullptr;
    TextLayerFunction textLayer = nullptr;  // null: no text

    // Set by findFlareNodes.
    FlareNodes flareNodes;

    // The hook's own state: the next overlay row (only moves forward) and the
    // noise for jittered overlays.
    int32_t overlayCursor = 0;
    OverlayNoise overlayNoise;
};

// The one context of the process. Main thread only; tests may assign a
// fresh EffectContext{} to start over.
EffectContext& effectContext();

}  // namespace orv
