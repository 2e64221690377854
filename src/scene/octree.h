// Per-group octree: a culling structure over one triangle group in the
// object's model space, built once at scene load and walked at draw time
// against the view frustum. This file builds and frees trees; the walk that
// emits visible triangles belongs to object drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

struct TriangleGroup;
struct SceneVertex;

// Child i covers the upper half of the parent box along x when bit 0 of i is
// set, along y when bit 1 is set, along z when bit 2 is set (each half a
// closed interval meeting the other at the centre). A null child holds no
// triangle. Boxes are exact octants of the parent except at the root, whose
// box is the tight bound of the group's vertices (inverted for no triangles).
struct OctreeNode {
    std::unique_ptr<OctreeNode> children[8];
    float boxMin[3] = {0.0f, 0.0f, 0.0f};
    float boxMax[3] = {0.0f, 0.0f, 0.0f};
    std::vector<uint32_t> triangles;   // 3 vertex indices per triangle (copies)
    int32_t triangleCount = 0;         // triangles.size() / 3
};

// An octree is its root node; the TriangleGroup owns it.
using Octree = OctreeNode;

// Splitting stops at this depth (the root is depth 0) even above the
// threshold, so coincident or degenerate triangles cannot split forever.
constexpr int32_t kOctreeMaxDepth = 24;

// Replaces the group's octree with a new one over its triangles. Nodes that
// hold more than `threshold` triangles are split, depth first, children in
// index order; a triangle goes to the first child whose closed box holds all
// three vertices, else it stays. Splitting also stops at kOctreeMaxDepth.
// If any index is outside `vertices` the group is left without an octree.
// Allocates; load time only.
void buildOctree(TriangleGroup& group, const std::vector<SceneVertex>& vertices,
                 int32_t threshold);

// Splits one node as buildOctree does (children released when empty, full
// children split again while deeper than the cap allows). `depth` is the
// node's depth. Indices must lie inside `vertices` (buildOctree checks).
void splitNode(OctreeNode& node, const std::vector<SceneVertex>& vertices, int32_t threshold,
               int32_t depth = 0);

// Releases the node's children and its triangle array; with bit 0 of
// `flags` set also the node itself (the slot becomes null). A null slot is
// left alone.
void freeOctreeNode(std::unique_ptr<OctreeNode>& node, uint32_t flags);

}  // namespace orv
