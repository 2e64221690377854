// Triangle meshes for the scene generator and the primitives that build
// them: bevelled boxes, parametric grid surfaces (lathes, spheres, tori,
// lofts, height fields), extruded outlines and blocky extruded text.
// Every primitive winds its triangles by the right-hand rule around the
// outward normal and gives smooth vertex normals where the surface is
// smooth, so winding and normals agree. Not a mesh editor: no booleans,
// no welding across primitives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/vecmath.h"

namespace orv::scenegen {

struct Vertex {
    Vec3 p;
    Vec2 uv;
    Vec3 n;
};

struct Tri {
    uint32_t a, b, c;
};

struct MeshGroup {
    int material = 0;
    std::vector<Tri> tris;
};

struct Mesh {
    std::vector<Vertex> verts;
    std::vector<MeshGroup> groups;

    [[nodiscard]] size_t triangleCount() const;
    // The group for `material`, created at the end if missing.
    MeshGroup& group(int material);
};

// Transform applied when appending: scale, then rotate, then move. A scale
// with an odd number of negative factors mirrors the part, and its
// triangles are rewound so they still face outward.
struct Placement {
    Vec3 pos;
    Quat rot;
    Vec3 scale{1, 1, 1};
};

void append(Mesh& dst, const Mesh& src, const Placement& at = {});
// Turns every triangle and normal inside out (for surfaces seen from within).
void flipInsideOut(Mesh& m);
// Sets every triangle group of `m` to `material`.
void setMaterial(Mesh& m, int material);
// One mesh per triangle group, each holding only the vertices its group
// uses, in group order. Objects made from the parts are culled by their own
// boxes, so a part never disappears with a neighbour that left the view.
std::vector<Mesh> splitByMaterial(const Mesh& m);

// Box centred on the origin with full extents `size`, edges rounded with
// radius `bevel` in `bevelSegs` steps, the flat part of the longest edge
// split `sub` times and shorter edges in proportion. UVs
// are planar per face, one repeat per `uvUnit` scene units (0: 0..1 per face).
Mesh box(Vec3 size, int material, float bevel = 0, int bevelSegs = 2, int sub = 1, float uvUnit = 0);

// A (nu × nv)-quad grid of P(u, v), u and v in 0..1. The outward normal is
// dP/du × dP/dv; `flip` reverses it. Normals are smoothed over the whole
// surface, including seams and poles where points coincide; zero-area
// triangles are dropped. UVs are (u × uRepeat, v × vRepeat).
Mesh gridSurface(int nu, int nv, const std::function<Vec3(float, float)>& P, int material,
                 float uRepeat = 1, float vRepeat = 1, bool flip = false);

// Surface of revolution about +y of a profile of (radius, height) points,
// listed bottom to top; the surface faces away from the axis when the
// profile rises. Indices in `creases` split the profile into separately
// smoothed runs (sharp edges there).
Mesh lathe(const std::vector<Vec2>& profile, int segments, int material,
           const std::vector<int>& creases = {}, float uRepeat = 1, float vRepeat = 1);

Mesh sphere(float radius, int segments, int rings, int material, float uRepeat = 1, float vRepeat = 1);
// Solid cylinder along +y from 0 to `height`, edge rounding `bevel`.
Mesh cylinder(float radius, float height, int segments, int material, float bevel = 0);
Mesh cone(float radius, float height, int segments, int material);
// Ring about +y: `major` to the tube centre, `minor` tube radius.
Mesh torus(float major, float minor, int segments, int sides, int material);
// Tube through a polyline of points with radius r (open ends).
Mesh tube(const std::vector<Vec3>& path, float radius, int sides, int material);

// Closed tube of radius r around the closed curve C(t), t in 0..1 (C(0) =
// C(1)), framed by the curve's own normal and binormal, so the seam
// closes without a twist. The curve must not have straight stretches.
Mesh loopTube(const std::function<Vec3(float)>& C, float radius, int segments, int sides, int material);

// Prism of a simple polygon (x, y, counter-clockwise seen from +z) from
// z = -depth/2 to +depth/2 with capped ends. Corners whose turn is below
// `smoothDeg` get shared normals.
Mesh extrude(const std::vector<Vec2>& outline, float depth, int material, float smoothDeg = 0, float uvUnit = 0);

// Height field y = h(x, z) over [-sx/2, sx/2] × [-sz/2, sz/2], facing +y.
Mesh heightField(float sx, float sz, int nx, int nz, const std::function<float(float, float)>& h, int material,
                 float uvUnit);

// Blocky capital text in the x-y plane, reading along +x from the origin,
// glyph cells `cell` units wide, `depth` thick (z from 0 to depth).
// Characters without a glyph are blank. Build it mirrored (scale x by -1)
// where it must read correctly through the mirrored engine camera.
Mesh blockText(const std::string& text, float cell, float depth, int material);
// Width of blockText(text, cell, …) along x.
float blockTextWidth(const std::string& text, float cell);

}  // namespace orv::scenegen
