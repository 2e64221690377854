// Octree build and release. The walk at draw time lives with object drawing;
// this file only shapes the tree.
#include "scene/octree.h"

#include <algorithm>
#include <utility>

#include "scene/scene.h"

namespace orv {

namespace {

constexpr float kLargestFloat = 3.4028235e38f;

float coordinate(const SceneVertex& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The first child (in index order) whose closed box holds all three
// vertices, or -1. The children that hold a triangle form a product over the
// axes (low half, high half or both), so the lowest index takes the low half
// on every axis where it fits.
int firstHoldingChild(const OctreeNode& node, const float centre[3], const SceneVertex* a,
                      const SceneVertex* b, const SceneVertex* c) {
    int child = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float pa = coordinate(*a, axis), pb = coordinate(*b, axis), pc = coordinate(*c, axis);
        const float lo = node.boxMin[axis], mid = centre[axis], hi = node.boxMax[axis];
        // Both ends are included, so a vertex exactly on the centre fits either half, and testing
        // low first settles the tie.
        const bool lowFits = lo <= pa && pa <= mid && lo <= pb && pb <= mid && lo <= pc && pc <= mid;
        if (lowFits) continue;
        const bool highFits = mid <= pa && pa <= hi && mid <= pb && pb <= hi && mid <= pc && pc <= hi;
        // The triangle crosses the centre on this axis, so no child can hold it and splitNode
        // keeps it in the parent.
        if (!highFits) return -1;
        // Bit 0 stands for the high half in x, bit 1 in y and bit 2 in z, matching the boxes
        // splitNode makes: high in x and z gives child 5.
        child |= 1 << axis;
    }
    return child;
}

}  // namespace

// Empties the node and its whole subtree. Bit 0 of flags also deletes the node itself; without it
// the node stays, with its box but no triangles or children. An empty pointer is accepted.
void freeOctreeNode(std::unique_ptr<OctreeNode>& node, uint32_t flags) {
    if (!node) return;
    for (std::unique_ptr<OctreeNode>& child : node->children) freeOctreeNode(child, 1);
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint32_t>().swap(node->triangles);
    node->triangleCount = 0;
    if (flags & 1u) node.reset();
}

// Moves each triangle that fits a child box down into that child and keeps the rest. The triangle
// indices must already be checked against vertices, as buildOctree does, because they are used
// here unchecked.
void splitNode(OctreeNode& node, const std::vector<SceneVertex>& vertices, int32_t threshold,
               int32_t depth) {
    // At the depth limit the node keeps all its triangles, even above the threshold. This ends the
    // recursion when many triangles overlap and splitting cannot separate them.
    if (depth >= kOctreeMaxDepth) return;

    float centre[3];
    for (int axis = 0; axis < 3; ++axis) centre[axis] = (node.boxMax[axis] + node.boxMin[axis]) * 0.5f;

    for (int i = 0; i < 8; ++i) {
        auto child = std::make_unique<OctreeNode>();
        for (int axis = 0; axis < 3; ++axis) {
            child->boxMin[axis] = node.boxMin[axis];
            child->boxMax[axis] = node.boxMax[axis];
            if (i & (1 << axis)) {
                child->boxMin[axis] = centre[axis];
            } else {
                child->boxMax[axis] = centre[axis];
            }
        }
        node.children[i] = std::move(child);
    }

    // Kept apart because tri points into node.triangles, which must not change while the loop
    // reads it.
    std::vector<uint32_t> stayed;
    const SceneVertex* v = vertices.data();
    for (int32_t t = 0; t < node.triangleCount; ++t) {
        const uint32_t* tri = &node.triangles[3 * static_cast<size_t>(t)];
        const int child = firstHoldingChild(node, centre, v + tri[0], v + tri[1], v + tri[2]);
        std::vector<uint32_t>& target = child < 0 ? stayed : node.children[child]->triangles;
        target.insert(target.end(), tri, tri + 3);
    }
    node.triangles = std::move(stayed);
    node.triangleCount = static_cast<int32_t>(node.triangles.size() / 3);

    for (std::unique_ptr<OctreeNode>& child : node.children) {
        child->triangleCount = static_cast<int32_t>(child->triangles.size() / 3);
        // Empty children are removed, so a null child means there is nothing there and tree walks
        // must check for it.
        if (child->triangleCount == 0) {
            // A child holding exactly the threshold stays a leaf; one more triangle and it is
            // split again.
            child.reset();
        } else if (child->triangleCount > threshold) {
            splitNode(*child, vertices, threshold, depth + 1);
        }
    }
}

void buildOctree(TriangleGroup& group, const std::vector<SceneVertex>& vertices, int32_t threshold) {
    // The old tree goes first, so a return on a bad index leaves the group without a tree, and
    // collectVisibleTriangles then emits nothing for it.
    freeOctreeNode(group.octree, 1);

    // Counts whole triangles: 10 indices give 3, and the leftover index is ignored. The smaller of
    // this and triangleCount is used, with a negative count taken as 0.
    const size_t available = group.triangles.size() / 3;
    const size_t count =
        group.triangleCount < 0 ? 0 : std::min(available, static_cast<size_t>(group.triangleCount));
    for (size_t i = 0; i < count * 3; ++i) {
        // One index outside the vertices rejects the whole group, since the code below looks
        // vertices up without a check.
        if (group.triangles[i] >= vertices.size()) return;
    }

    auto root = std::make_unique<OctreeNode>();
    root->triangles.assign(group.triangles.begin(),
                           group.triangles.begin() + static_cast<ptrdiff_t>(count * 3));
    root->triangleCount = static_cast<int32_t>(count);
    for (int axis = 0; axis < 3; ++axis) {
        // The box starts inside out, so the first vertex sets both ends on each axis. With no
        // triangles it stays that way.
        root->boxMin[axis] = kLargestFloat;
        root->boxMax[axis] = -kLargestFloat;
    }
    for (uint32_t index : root->triangles) {
        for (int axis = 0; axis < 3; ++axis) {
            const float p = coordinate(vertices[index], axis);
            if (p < root->boxMin[axis]) root->boxMin[axis] = p;
            if (p > root->boxMax[axis]) root->boxMax[axis] = p;
        }
    }
    if (root->triangleCount > threshold) splitNode(*root, vertices, threshold, 0);
    // Handed over once complete, so the group does not hold a half-built tree.
    group.octree = std::move(root);
}

}  // namespace orv
