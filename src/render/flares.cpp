// Billboards for lens flares: see flares.h.
#include "render/flares.h"

#include <cmath>

#include "gfx/d3d_types.h"
#include "gfx/d3dx.h"
#include "gfx/device.h"
#include "gfx/renderer.h"

namespace orv {

namespace {

// drawBillboard multiplies ox and oy by the size before turning them, so size 3 puts the corners 3
// units from the centre along each picture axis.
struct BillboardCorner {
    float ox, oy;  // offset in units of the size, before the turn
    float tu, tv;
};

// The corners run round the edge in order, as the triangle fan needs; swapping two neighbours
// would fold the square. tu falls as oy rises and tv falls as ox rises, so the corner at (1, -1)
// reads the texture at (1, 0).
constexpr BillboardCorner kCorners[4] = {
    {1.0f, 1.0f, 0.0f, 0.0f},
    {1.0f, -1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 1.0f, 1.0f},
    {-1.0f, 1.0f, 0.0f, 1.0f},
};

// opacity x 255 truncated, low 8 bits; values the conversion cannot hold
// (NaN, far out of range) count as 0 rather than being undefined.
uint32_t tintAlpha(float opacity) {
    const float scaled = opacity * 255.0f;
    // 2147483520 is the largest float below 2^31. The negated test also catches NaN, for which the
    // comparison is false.
    if (!(std::fabs(scaled) < 2147483520.0f)) return 0;
    // Going through a signed integer lets out-of-range opacities wrap: 2 gives 510 and so 254,
    // while -0.5 gives -127 and so 129.
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

}  // namespace

uint32_t billboardTint(float opacity, uint32_t colour) {
    const uint32_t a = tintAlpha(opacity);
    // Opacity 0.5 with white: alpha is 127 and each channel is 255 * 127 >> 8 = 126, giving
    // 0x7F7E7E7E.
    const uint32_t r = (((colour >> 16) & 0xFFu) * a) >> 8;
    const uint32_t g = (((colour >> 8) & 0xFFu) * a) >> 8;
    const uint32_t b = ((colour & 0xFFu) * a) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void drawBillboard(Renderer* renderer, const float* centre, IDirectDrawSurface7* texture,
                   float size, float angle, float opacity, uint32_t colour) {
    if (!renderer || !renderer->device || !centre) return;
    IDirect3DDevice7* device = renderer->device;
    const uint32_t tint = billboardTint(opacity, colour);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The vertices are computed in world space, so any other world matrix would move them a second
    // time.
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);

    // A singular view (no camera set) leaves the offsets in world axes.
    D3DXMATRIX view;
    device->GetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    D3DXMATRIX inverseView = identity;
    D3DXMatrixInverse(&inverseView, nullptr, &view);

    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);

    D3DLVERTEX vertices[4];
    for (int i = 0; i < 4; ++i) {
        // With w at 0 the inverse view adds its rotation but not the camera's position; the centre
        // is added afterwards.
        const D3DXVECTOR4 offset{kCorners[i].ox * size, kCorners[i].oy * size, 0.0f, 0.0f};
        D3DXVECTOR4 turned, world;
        D3DXVec4Transform(&turned, &offset, &turn);
        D3DXVec4Transform(&world, &turned, &inverseView);
        D3DLVERTEX& v = vertices[i];
        v.x = centre[0] + world.x;
        v.y = centre[1] + world.y;
        v.z = centre[2] + world.z;
        v.dwReserved = 0;
        v.color = tint;
        v.specular = 1;
        v.tu = kCorners[i].tu;
        v.tv = kCorners[i].tv;
    }

    device->SetTexture(0, texture);
    // Lighting goes off so that the device takes the vertex colour as it is, and culling so that
    // the winding does not matter.
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, vertices, 4, 0);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    device->SetTexture(0, nullptr);
}

void drawFlare(Renderer* renderer, const float* centre, IDirectDrawSurface7* texture, float size,
               float angle, float opacity) {
    drawBillboard(renderer, centre, texture, size, angle, opacity, 0xFFFFFFu);
}

}  // namespace orv
