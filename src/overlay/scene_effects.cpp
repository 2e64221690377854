// The scene effect hook: see scene_effects.h.
#include "overlay/scene_effects.h"

#include "gfx/d3d_types.h"
#include "gfx/device.h"
#include "gfx/renderer.h"
#include "overlay/effect_context.h"
#include "overlay/flare_nodes.h"
#include "overlay/overlay_schedule.h"

namespace orv {

void runSceneEffects() {
    EffectContext& context = effectContext();
    // The text layer is left out of this test because it is optional and has its own check below.
    if (!context.renderer || !context.renderer->device || !context.currentTime ||
        !context.currentFrame)
        return;
    IDirect3DDevice7* device = context.renderer->device;
    // Both clock values are copied once, so all three steps work from the same moment.
    const int32_t time = *context.currentTime;
    const int32_t frame = *context.currentFrame;

    // Drawn alpha comes from the vertex colour only, never from the texture.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);

    if (context.textLayer) context.textLayer(device, time, frame);
    drawSceneFlares(context.renderer, context.flareNodes, context.flarePictures, time, frame);
    // The overlay comes last so that its fades cover the text and flares too. Passing the cursor
    // and noise from the context lets both carry on from frame to frame.
    drawScreenOverlay(device, context.overlayPictures, &context.overlayCursor,
                      context.overlayNoise, time, frame);
}

}  // namespace orv
