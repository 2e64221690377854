// The octree walk over a split tree: children inside, crossing and outside
// the frustum, emission in pre-order across nodes whatever the group's own
// order, and a group whose vertices do not start at index 0.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/d3dx.h"
#include "render/frustum.h"
#include "render/object_drawing.h"
#include "scene/octree.h"
#include "scene/scene.h"

namespace orv {
namespace {

// Eight triangles under a root box of [0, 8] on every axis, split with a
// threshold of 2:
//   root        frame: crosses every centre plane, stays at the root
//   child 0     [0,4]^3: a crosses (2,2,2) and stays; b in its child 0, c in its child 1
//   child 1     [4,8]x[0,4]x[0,4]: f crosses x = 6 and stays; d in its child 0, e in its child 1
//   child 2     [0,4]x[4,8]x[0,4]: g
enum Tri { kFrame, kA, kB, kC, kD, kE, kF, kG, kTriCount };

struct SplitTree {
    std::vector<SceneVertex> vertices;
    TriangleGroup group;
    std::vector<uint32_t> first;  // each triangle's first vertex index

    static constexpr uint32_t kUnusedVertices = 5;  // the group's vertices start at index 5

    SplitTree() {
        const float corners[kTriCount][3][3] = {
            {{0, 0, 0}, {8, 8, 0}, {0, 8, 8}},                    // frame
            {{1, 1, 1}, {3, 1, 1}, {1, 3, 1}},                    // a
            {{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}},  // b
            {{2.5f, 0.5f, 0.5f}, {3.5f, 0.5f, 0.5f}, {2.5f, 1.5f, 0.5f}},  // c
            {{4.5f, 0.5f, 0.5f}, {5.5f, 0.5f, 0.5f}, {4.5f, 1.5f, 0.5f}},  // d
            {{6.5f, 0.5f, 0.5f}, {7.5f, 0.5f, 0.5f}, {6.5f, 1.5f, 0.5f}},  // e
            {{5, 1, 1}, {7, 1, 1}, {5, 3, 1}},                    // f
            {{0.5f, 4.5f, 0.5f}, {1.5f, 4.5f, 0.5f}, {0.5f, 5.5f, 0.5f}},  // g
        };
        vertices.resize(kUnusedVertices);
        first.resize(kTriCount);
        // The group's own order is not the tree's; its first triangle holds
        // its lowest vertex index.
        for (Tri t : {kG, kD, kB, kFrame, kC, kE, kA, kF}) {
            first[t] = static_cast<uint32_t>(vertices.size());
            for (const auto& c : corners[t]) {
                SceneVertex v;
                v.x = c[0];
                v.y = c[1];
                v.z = c[2];
                v.tu0 = static_cast<float>(vertices.size());  // tells copies apart
                group.triangles.push_back(static_cast<uint32_t>(vertices.size()));
                vertices.push_back(v);
            }
        }
        group.triangleCount = kTriCount;
        buildOctree(group, vertices, 2);
    }

    // Emits the group as drawing does: base from the first triangle, the
    // scratch cleared.
    std::vector<SceneVertex> emit(const FrustumPlanes& planes, EmitScratch& scratch) {
        group.vertexBase = static_cast<int32_t>(group.triangles[0]);
        std::memset(scratch.vertexRemap, 0xFF, sizeof scratch.vertexRemap);
        scratch.emittedVertexCount = 0;
        std::vector<SceneVertex> buffer(64);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        collectVisibleTriangles(group, vertices.data(), static_cast<int32_t>(vertices.size()), TexturePlain,
                                buffer.data(), identity, planes, scratch);
        buffer.resize(static_cast<size_t>(scratch.emittedVertexCount));
        return buffer;
    }
};

// Every plane holds every point, except `only` when given.
FrustumPlanes planesWith(const D3DXPLANE* only) {
    FrustumPlanes p;
    p.near = p.far = p.left = p.right = p.top = p.bottom = D3DXPLANE{0, 0, 0, -1};
    if (only) p.right = *only;
    return p;
}

TEST(OctreeWalk, SplitTreeEmitsVisibleNodesInPreOrder) {
    static SplitTree tree;  // static: the scratch below is large
    static EmitScratch scratch;
    ASSERT_TRUE(tree.group.octree);
    const Octree& root = *tree.group.octree;
    ASSERT_TRUE(root.children[0] && root.children[1] && root.children[2]);
    ASSERT_TRUE(root.children[1]->children[0] && root.children[1]->children[1]);

    // x < 4: child 0 and child 2 touch the plane from inside (crossing),
    // child 1 lies on or beyond it (outside, with its whole subtree); in
    // child 0, its child 0 is inside and its child 1 crosses.
    // x < 2: in child 0, its child 0 crosses and its child 1 is outside.
    // Triangles stored at a visited node are drawn untested (frame, a).
    const D3DXPLANE belowFour{1, 0, 0, -4};
    const D3DXPLANE belowTwo{1, 0, 0, -2};
    const D3DXPLANE belowNothing{1, 0, 0, 1};
    struct Case {
        const char* what;
        const D3DXPLANE* plane;
        std::vector<Tri> order;
    } cases[] = {
        {"x < 4", &belowFour, {kFrame, kA, kB, kC, kG}},
        {"x < 2", &belowTwo, {kFrame, kA, kB, kG}},
        {"all inside", nullptr, {kFrame, kA, kB, kC, kF, kD, kE, kG}},
        {"all outside", &belowNothing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SceneVertex> buffer = tree.emit(planesWith(c.plane), scratch);
        ASSERT_EQ(tree.group.drawIndexCount, static_cast<int32_t>(3 * c.order.size()));
        ASSERT_EQ(buffer.size(), 3 * c.order.size());  // no vertex is shared
        for (size_t t = 0; t < c.order.size(); ++t) {
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t index = tree.first[c.order[t]] + k;
                const uint16_t slot = tree.group.drawIndices[3 * t + k];
                // Slots in order of first use, each a copy of its vertex.
                EXPECT_EQ(slot, 3 * t + k) << "triangle " << t;
                EXPECT_EQ(buffer[slot].tu0, static_cast<float>(index)) << "triangle " << t;
                EXPECT_EQ(scratch.vertexRemap[index - SplitTree::kUnusedVertices], slot);
            }
        }
    }
}

}  // namespace
}  // namespace orv
