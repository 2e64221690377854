// Soft contact shadows under props that stand on something, baked by the
// generator in one of two ways:
//  - painted into a scene's own ground picture (bakeContactShadow), for
//    props that never leave their place: exact, and free to draw;
//  - a blob picture (shadowBlobPicture) on a flat decal just above the
//    ground (shadowDecal) that moves with its prop, drawn with ordinary
//    blending. The engine blends a whole material at one opacity, so the
//    softness lives in the picture: the decal's material (shadowMaterial)
//    carries the ground's own colour and lighting, and where its blob is
//    white the decal gives back about what lies beneath; only towards the
//    core does it darken the ground, down to 1 - depth of it.
// A footprint is a rounded rectangle in the ground plane (a disc when both
// half sizes equal the corner radius), centred on the prop. Shapes are
// symmetric about both axes, so the engine's flip of the v coordinate does
// not matter. Not a shadow renderer: nothing follows the lights.
#pragma once

#include "kit/mesh.h"
#include "kit/scene_builder.h"
#include "kit/texture_out.h"

namespace orv::scenegen {

struct Footprint {
    float halfX = 10, halfZ = 10;  // half sizes of the rounded rectangle
    float corner = 10;             // corner radius (at most the smaller half size)
    float inset = 2;               // how far inside the outline the shadow is darkest
    float soft = 8;                // how far beyond the outline it fades out

    // The shadow's strength at a point (x, z) of the ground relative to the
    // footprint's centre: 1 at the core, falling smoothly to 0 at `soft`
    // beyond the outline. Half sizes of the area it reaches: reachX(), reachZ().
    [[nodiscard]] float strength(float x, float z) const;
    [[nodiscard]] float reachX() const { return halfX + soft; }
    [[nodiscard]] float reachZ() const { return halfZ + soft; }
};

inline Footprint discFootprint(float radius, float inset, float soft) { return {radius, radius, radius, inset, soft}; }

// Darkens a painted ground picture under a prop that never moves: every
// pixel becomes itself × (1 - depth × strength). `centre` and `pixelsPerUnit`
// place the footprint (given in scene units) on the picture; the
// picture's x runs along the footprint's x and its y along z.
void bakeContactShadow(Canvas& ground, Vec2 centre, float pixelsPerUnit, const Footprint& fp, float depth);

// The blob picture of a footprint for a decal: white where the shadow has
// faded out (all round its border), black at the core. `width` and
// `height` are powers of two (the engine's picture sizes).
Canvas shadowBlobPicture(const Footprint& fp, int width, int height);

// A flat grid facing +y at height 0, covering the footprint's reach, with
// texture coordinates 0..1 over it; `cells` squares along its longer side,
// so per-vertex lighting (a moving spot's pool) varies across it as across
// a ground of similar division.
Mesh shadowDecal(const Footprint& fp, int cells, int material);

// The decal's material: ordinary blending at opacity `depth`, the blob
// picture as base map, and the lit colours of the ground beneath (its
// ambient and diffuse times the mean colour of its picture, `groundMean`,
// which is {1, 1, 1} for a plain ground), so the decal's white border
// blends into that ground.
MaterialDesc shadowMaterial(const MaterialDesc& ground, Vec3 groundMean, int blobTexture, float depth);

}  // namespace orv::scenegen
