// Object drawing: one object's groups of one pass (opaque or translucent),
// culled through their octrees against the frustum in model space, emitted
// into the renderer's shared vertex buffer with only the vertices their
// visible triangles use, and drawn with one indexed call per group. The
// second texture pair is generated on the way: sphere-mapped reflection
// coordinates or 4x tiled detail coordinates.
#pragma once

#include <cstdint>

#include "gfx/d3d_types.h"

namespace orv {

struct Renderer;
struct Scene;
struct SceneVertex;
struct TriangleGroup;
struct SceneMaterial;
struct FrustumPlanes;

enum DrawPass : int { OpaquePass = 0, TranslucentPass = 1 };

// Which maps a group's material puts on which stage.
enum TextureMode : int {
    TexturePlain = 0,
    TextureReflection = 1,
    TextureBase = 2,
    TextureBaseReflection = 3,
    TextureDetail = 4,
    TextureBaseDetail = 5,
};

TextureMode textureModeOf(const SceneMaterial& material);

// The emission scratch shared by every group draw (one group at a time).
constexpr int32_t kVertexRemapSize = 50000;
struct EmitScratch {
    uint16_t vertexRemap[kVertexRemapSize];
    int32_t emittedVertexCount = 0;
};

// Emits the group's visible triangles into `buffer` (room for 50000
// vertices) and rebuilds its draw index list. The planes must be those of
// this object; the scratch must be reset for the group by the caller.
void collectVisibleTriangles(TriangleGroup& group, const SceneVertex* vertices, int32_t vertexCount,
                             TextureMode mode, SceneVertex* buffer, const D3DXMATRIX& worldView,
                             const FrustumPlanes& planes, EmitScratch& scratch);

// Draws the object's groups of the pass and updates the scene's counters.
// Main thread, between beginFrame and endFrame, after setupCamera.
void drawObject(Renderer& renderer, Scene& scene, int32_t objectIndex, DrawPass pass);

}  // namespace orv
