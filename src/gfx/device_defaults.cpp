/*
 * Plain indexed writes into two tables owned by the caller, describing opaque, depth-tested, lit
 * drawing with texture stage 0 active and stage 1 switched off.
 */
#include "gfx/device_defaults.h"

#include "gfx/d3d_types.h"

namespace orv {

void setDefaultDeviceStates(RenderStateTable& renderStates, StageStateTable& stageStates) {
    renderStates[D3DRENDERSTATE_ZENABLE] = 1;
    renderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    // ONE and ZERO keep the source and drop the target, so blending enabled without choosing
    // factors still overwrites.
    renderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFFu;
    renderStates[D3DRENDERSTATE_CLIPPING] = 1;
    renderStates[D3DRENDERSTATE_LIGHTING] = 1;
    for (uint32_t s = 0; s < 2; ++s) {
        stageStates[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stageStates[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stageStates[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        // Stage 0 takes alpha from the texture alone, whereas its colour is the texture multiplied
        // by the current colour.
        stageStates[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stageStates[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stageStates[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        stageStates[s][D3DTSS_TEXCOORDINDEX] = s;
        stageStates[s][D3DTSS_MAGFILTER] = D3DTFG_POINT;
        stageStates[s][D3DTSS_MINFILTER] = D3DTFN_POINT;
        stageStates[s][D3DTSS_MIPFILTER] = D3DTFP_NONE;
    }
}

}  // namespace orv
