// Test doubles shared by the effect tests: a device that keeps the last
// draw's vertices and the transforms it was given without allocating (for
// geometry and allocation checks), and a reset of the process-wide effect
// context.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/d3d_types.h"
#include "gfx/device.h"
#include "overlay/effect_context.h"

namespace orv::test {

// Records into fixed-size members, so the device itself adds no heap allocation to what a test
// measures. Calls succeed even when their arguments are ignored; only CreateTexture fails.
class QuietDevice : public IDirect3DDevice7 {
public:
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT SetTransform(uint32_t state, const D3DMATRIX* m) override {
        if (state < 4 && m) transforms[state] = *m;
        return D3D_OK;
    }
    HRESULT GetTransform(uint32_t state, D3DMATRIX* m) override {
        // An index out of range leaves the caller's matrix untouched and still reports success.
        if (state < 4 && m) *m = transforms[state];
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL7*) override { return D3D_OK; }
    HRESULT SetLight(uint32_t, const D3DLIGHT7*) override { return D3D_OK; }
    HRESULT LightEnable(uint32_t, int) override { return D3D_OK; }
    HRESULT SetRenderState(uint32_t state, uint32_t value) override {
        if (state < 256) renderStates[state] = value;
        return D3D_OK;
    }
    HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* t) override {
        // Only the pointer is stored, with no reference taken and no access through it, so tests
        // may pass made-up addresses as textures.
        if (stage < 2) textures[stage] = t;
        return D3D_OK;
    }
    HRESULT SetTextureStageState(uint32_t, uint32_t, uint32_t) override { return D3D_OK; }
    HRESULT DrawPrimitive(uint32_t type, uint32_t fvf, const void* v, uint32_t count,
                          uint32_t) override {
        ++drawCalls;
        lastType = type;
        lastFvf = fvf;
        lastCount = count;
        lastDrawTexture = textures[0];
        // Copies 32 bytes per vertex whatever the vertex format. A draw of more than four
        // vertices, or with a null pointer, updates the counters but leaves the previous vertices
        // here.
        if (v && count <= 4) std::memcpy(lastVertices, v, count * 32u);
        return D3D_OK;
    }
    HRESULT DrawPrimitiveVB(uint32_t, IDirect3DVertexBuffer7*, uint32_t, uint32_t,
                            uint32_t) override {
        return D3D_OK;
    }
    HRESULT DrawIndexedPrimitiveVB(uint32_t, IDirect3DVertexBuffer7*, uint32_t, uint32_t,
                                   const uint16_t*, uint32_t, uint32_t) override {
        return D3D_OK;
    }
    HRESULT CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t,
                          IDirectDrawSurface7** t) override {
        // A test that needs a real texture has to use RecordingDevice.
        if (t) *t = nullptr;
        return E_FAIL;
    }

    // The index must be 0 to 3 and is not checked. The copy avoids reading a vertex through a byte
    // array that may not be aligned for it.
    D3DLVERTEX litVertex(int i) const {
        D3DLVERTEX v;
        std::memcpy(&v, lastVertices + 32 * i, sizeof v);
        return v;
    }
    // Reads the same bytes as litVertex; lastFvf tells which of the two layouts the last draw
    // used.
    D3DTLVERTEX screenVertex(int i) const {
        D3DTLVERTEX v;
        std::memcpy(&v, lastVertices + 32 * i, sizeof v);
        return v;
    }

    // All zero at first, not identity, so a test must set the view matrix before drawing anything
    // that reads it.
    D3DMATRIX transforms[4] = {};
    uint32_t renderStates[256] = {};
    IDirectDrawSurface7* textures[2] = {};
    int drawCalls = 0;
    uint32_t lastType = 0, lastFvf = 0, lastCount = 0;
    IDirectDrawSurface7* lastDrawTexture = nullptr;  // stage 0 at the last draw
    uint8_t lastVertices[4 * 32] = {};
};

// A fresh process-wide context (cursor 0, noise seed 1, nothing wired).
inline EffectContext& resetEffectContext() {
    // Assigns over the existing object, so references to the context taken earlier stay valid and
    // see the fresh values.
    effectContext() = EffectContext{};
    return effectContext();
}

}  // namespace orv::test
