// Camera-facing textured squares at points of a scene: lens flares and other
// billboards. The square is built on the CPU in world space every call, its
// corners turned in the picture plane and carried into the world by the
// inverse of the device's current view matrix, so it is depth-tested and
// projected like scene geometry. It sets no blending, depth or texture-stage
// state: the caller decides how the square mixes with the picture.
#pragma once

#include <cstdint>

namespace orv {

struct Renderer;
class IDirectDrawSurface7;

// Diffuse colour of a billboard: alpha = low byte of opacity x 255
// (truncated), each colour byte scaled by that alpha / 256. Opacity 1 with
// white gives 0xFFFEFEFE.
[[nodiscard]] uint32_t billboardTint(float opacity, uint32_t colour);

// Draws a square of side 2 x size world units centred on centre (x, y, z in
// world space), turned by angle radians in the picture plane, tinted by
// colour (0x00RRGGBB) at opacity (0..1). A null texture is bound as null and
// the square is drawn all the same. Leaves the world transform at identity,
// lighting on, culling counter-clockwise and stage 0 without texture. Does
// nothing without a renderer, its device or a centre. Main thread; no
// allocation.
void drawBillboard(Renderer* renderer, const float* centre, IDirectDrawSurface7* texture,
                   float size, float angle, float opacity, uint32_t colour);

// drawBillboard in white.
void drawFlare(Renderer* renderer, const float* centre, IDirectDrawSurface7* texture, float size,
               float angle, float opacity);

}  // namespace orv
