// Octree shape: child numbering, closed boxes, order of triangles, release
// of empty children and the guard against endless splitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "scene/octree.h"
#include "scene/scene.h"

namespace orv {
namespace {

// Gathers a triangle group and the vertices it indexes. Corners are never shared between
// triangles, so triangle n owns vertices 3n to 3n + 2, and dividing an index by 3 tells which
// triangle it came from. The random test relies on this to recognise triangles inside the tree.
struct Mesh {
    std::vector<SceneVertex> vertices;
    TriangleGroup group;

    uint32_t add(float x, float y, float z) {
        SceneVertex v;
        v.x = x;
        v.y = y;
        v.z = z;
        vertices.push_back(v);
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    // Updates the count along with the indices, so a build can follow any number of calls.
    void triangle(const float a[3], const float b[3], const float c[3]) {
        group.triangles.push_back(add(a[0], a[1], a[2]));
        group.triangles.push_back(add(b[0], b[1], b[2]));
        group.triangles.push_back(add(c[0], c[1], c[2]));
        group.triangleCount = static_cast<int32_t>(group.triangles.size() / 3);
    }
    // A big triangle from (0,0,0) reaching (s,s,s): fixes the root box at
    // [0, s] on every axis and crosses every centre plane.
    void frame(float s) {
        const float a[3] = {0, 0, 0}, b[3] = {s, s, 0}, c[3] = {0, s, s};
        triangle(a, b, c);
    }
    void build(int32_t threshold) { buildOctree(group, vertices, threshold); }
};

// Visits a node before its children, in child order, and skips released (null) children. The root
// has depth 0.
void preOrder(const OctreeNode& node, const std::function<void(const OctreeNode&, int)>& visit,
              int depth = 0) {
    visit(node, depth);
    for (const auto& child : node.children) {
        if (child) preOrder(*child, visit, depth + 1);
    }
}

int nonNullChildren(const OctreeNode& node) {
    return static_cast<int>(std::count_if(std::begin(node.children), std::end(node.children),
                                          [](const auto& c) { return c != nullptr; }));
}

// Both ends are inclusive, so a vertex on a split plane lies in the boxes on either side of it.
bool holds(const float lo[3], const float hi[3], const SceneVertex& v) {
    return lo[0] <= v.x && v.x <= hi[0] && lo[1] <= v.y && v.y <= hi[1] && lo[2] <= v.z && v.z <= hi[2];
}

TEST(Octree, AtMostThresholdTrianglesStayInOneRootWithTightBox) {
    Mesh mesh;
    for (int i = 0; i < 100; ++i) {
        const float a[3] = {float(i), 0, -1}, b[3] = {float(i) + 0.5f, 2, 0}, c[3] = {float(i), 1, 3};
        mesh.triangle(a, b, c);
    }
    // Exactly 100 triangles at a threshold of 100: the limit is inclusive and no split takes
    // place.
    mesh.build(100);
    const Octree& root = *mesh.group.octree;
    EXPECT_EQ(root.triangleCount, 100);
    EXPECT_EQ(root.triangles, mesh.group.triangles);
    EXPECT_EQ(nonNullChildren(root), 0);
    EXPECT_FLOAT_EQ(root.boxMin[0], 0);
    EXPECT_FLOAT_EQ(root.boxMin[1], 0);
    EXPECT_FLOAT_EQ(root.boxMin[2], -1);
    // The last triangle has i = 99 and its second corner at 99 + 0.5.
    EXPECT_FLOAT_EQ(root.boxMax[0], 99.5f);
    EXPECT_FLOAT_EQ(root.boxMax[1], 2);
    EXPECT_FLOAT_EQ(root.boxMax[2], 3);
}

TEST(Octree, CrossingTrianglesStayAtRootAndAllChildrenAreReleased) {
    Mesh mesh;
    // One triangle above the threshold forces a split attempt. Each one spans 0 to 8 on every
    // axis, across the centre at 4, so no octant can hold it and all eight children stay empty.
    for (int i = 0; i < 101; ++i) mesh.frame(8);
    mesh.build(100);
    const Octree& root = *mesh.group.octree;
    EXPECT_EQ(root.triangleCount, 101);
    EXPECT_EQ(root.triangles, mesh.group.triangles);
    EXPECT_EQ(nonNullChildren(root), 0);
}

TEST(Octree, TriangleInASplitPlaneGoesToTheLowestChildThatHoldsIt) {
    Mesh mesh;  // root box [0, 2]^3, centre (1, 1, 1)
    // These 100 span the whole box and stay at the root. The three triangles added below bring the
    // total to 103, which makes the root split.
    for (int i = 0; i < 100; ++i) mesh.frame(2);
    const float p0[3] = {1, 0, 0}, p1[3] = {1, 1, 0.5f}, p2[3] = {1, 0.5f, 1};      // in x = 1
    mesh.triangle(p0, p1, p2);
    const float q0[3] = {1, 0, 0}, q1[3] = {2, 0.5f, 0}, q2[3] = {1.5f, 0, 1};      // touches x = 1 from above
    mesh.triangle(q0, q1, q2);
    const float r0[3] = {1, 1, 1}, r1[3] = {1, 1, 1}, r2[3] = {1, 1, 1};            // the centre point
    mesh.triangle(r0, r1, r2);
    mesh.build(100);

    const Octree& root = *mesh.group.octree;
    EXPECT_EQ(root.triangleCount, 100);
    ASSERT_NE(root.children[0], nullptr);
    ASSERT_NE(root.children[1], nullptr);
    EXPECT_EQ(nonNullChildren(root), 2);
    // Three indices per triangle: the frames take 0 to 299, the one in the plane 300 to 302, the
    // one touching it 303 to 305 and the centre point 306 to 308.
    const std::vector<uint32_t> plane(mesh.group.triangles.begin() + 300, mesh.group.triangles.begin() + 303);
    const std::vector<uint32_t> centre(mesh.group.triangles.begin() + 306, mesh.group.triangles.end());
    std::vector<uint32_t> expectedChild0 = plane;
    expectedChild0.insert(expectedChild0.end(), centre.begin(), centre.end());
    EXPECT_EQ(root.children[0]->triangles, expectedChild0);
    // Only the touching triangle is here. Its x runs from 1 to 2, so child 0 cannot hold it, while
    // child 1 covers the upper x half and the lower y and z halves.
    EXPECT_EQ(root.children[1]->triangleCount, 1);
    // Octant boxes are exact halves of the parent, not shrunk to content.
    EXPECT_FLOAT_EQ(root.children[1]->boxMin[0], 1);
    EXPECT_FLOAT_EQ(root.children[1]->boxMax[0], 2);
    EXPECT_FLOAT_EQ(root.children[1]->boxMin[1], 0);
    // The triangle's own y ends at 0.5, so a box shrunk to its content would fail here.
    EXPECT_FLOAT_EQ(root.children[1]->boxMax[1], 1);
}

TEST(Octree, CornerClusterLeavesOneChildPerLevel) {
    Mesh mesh;  // root box [0, 8]^3; 150 triangles in [0, 1]^3 crossing 0.5
    mesh.frame(8);
    for (int i = 0; i < 150; ++i) {
        const float a[3] = {0.1f, 0.1f, 0.1f}, b[3] = {0.9f, 0.9f, 0.9f}, c[3] = {0.2f, 0.8f, 0.005f * i};
        mesh.triangle(a, b, c);
    }
    mesh.build(100);

    const OctreeNode* node = mesh.group.octree.get();
    EXPECT_EQ(node->triangleCount, 1);
    // The box halves from 8 to 4, 2 and 1. Down to level 3 the whole cluster fits into child 0 and
    // goes on as 150 triangles; there the centre is 0.5 and every triangle crosses it, so all
    // stay.
    for (int level = 1; level <= 3; ++level) {
        ASSERT_EQ(nonNullChildren(*node), 1) << "level " << level;
        ASSERT_NE(node->children[0], nullptr);
        node = node->children[0].get();
        EXPECT_FLOAT_EQ(node->boxMax[0], 8.0f / float(1 << level));
    }
    EXPECT_EQ(node->triangleCount, 150);
    EXPECT_EQ(nonNullChildren(*node), 0);
}

// Random triangles of all sizes: every triangle sits in exactly one node,
// inside its box and in none of its octants; boxes are exact octants; no
// empty subtree survives; a pre-order walk keeps the group's order within
// every node.
TEST(Octree, RandomBuildKeepsItsInvariants) {
    // A threshold of 0 makes even a node with one triangle split, for as long as an octant can
    // hold it.
    for (int32_t threshold : {0, 3, 10, 100}) {
        Mesh mesh;
        // A fixed seed for each threshold keeps a failure repeatable.
        std::mt19937 random(1234u + static_cast<unsigned>(threshold));
        std::uniform_real_distribution<float> position(-100.0f, 100.0f);
        std::uniform_real_distribution<float> size(0.0f, 1.0f);
        for (int i = 0; i < 3000; ++i) {
            // About nine in ten triangles measure at most 1 per axis and sink deep; the others
            // reach up to 60 and tend to stay near the root.
            const float s = size(random) < 0.9f ? 1.0f : 60.0f;
            const float a[3] = {position(random), position(random), position(random)};
            const float b[3] = {a[0] + s * size(random), a[1] + s * size(random), a[2]};
            const float c[3] = {a[0], a[1] + s * size(random), a[2] - s * size(random)};
            mesh.triangle(a, b, c);
        }
        mesh.build(threshold);

        std::vector<int> seen(3000, 0);
        // A failed ASSERT inside the lambda ends only that node's visit; the walk goes on with the
        // other nodes.
        preOrder(*mesh.group.octree, [&](const OctreeNode& node, int depth) {
            ASSERT_EQ(node.triangles.size(), 3u * static_cast<size_t>(node.triangleCount));
            EXPECT_LE(depth, kOctreeMaxDepth);
            // The root is exempt, since it exists even for an empty group.
            if (depth > 0) {
                EXPECT_GT(node.triangleCount + nonNullChildren(node), 0);
            }
            float centre[3];
            // Octant bounds are compared for exact equality further down, so this expression has
            // to round just as the build does.
            for (int k = 0; k < 3; ++k) centre[k] = (node.boxMin[k] + node.boxMax[k]) * 0.5f;
            int previous = -1;
            for (int t = 0; t < node.triangleCount; ++t) {
                const uint32_t first = node.triangles[3 * t];
                const int original = static_cast<int>(first / 3);  // vertices are per triangle
                ASSERT_LT(original, 3000);
                EXPECT_GT(original, previous) << "order kept within a node";
                previous = original;
                ++seen[original];
                bool inOctant = false;
                for (int i = 0; i < 8; ++i) {
                    float lo[3], hi[3];
                    for (int k = 0; k < 3; ++k) {
                        // Bit k of the child number selects the upper half on axis k. Child 5,
                        // binary 101, is upper in x, lower in y and upper in z.
                        lo[k] = (i >> k) & 1 ? centre[k] : node.boxMin[k];
                        hi[k] = (i >> k) & 1 ? node.boxMax[k] : centre[k];
                    }
                    bool all = true;
                    for (int v = 0; v < 3; ++v) all = all && holds(lo, hi, mesh.vertices[node.triangles[3 * t + v]]);
                    inOctant = inOctant || all;
                }
                for (int v = 0; v < 3; ++v) EXPECT_TRUE(holds(node.boxMin, node.boxMax, mesh.vertices[node.triangles[3 * t + v]]));
                // A leaf within the threshold was never split, so its triangles may well fit an
                // octant. Only nodes that are over it or have children must hold nothing that
                // could go lower.
                if (node.triangleCount > threshold || nonNullChildren(node) > 0) {
                    EXPECT_FALSE(inOctant);
                }
            }
            for (int i = 0; i < 8; ++i) {
                if (!node.children[i]) continue;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(node.children[i]->boxMin[k], (i >> k) & 1 ? centre[k] : node.boxMin[k]);
                    EXPECT_EQ(node.children[i]->boxMax[k], (i >> k) & 1 ? node.boxMax[k] : centre[k]);
                }
            }
        });
        // Exactly 1 rules out both a lost triangle and one stored in several nodes.
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(seen[i], 1) << "triangle " << i << " threshold " << threshold;
    }
}

TEST(Octree, CoincidentTrianglesStopAtTheDepthCap) {
    Mesh mesh;
    mesh.frame(1);
    // Each triangle is a single point, so some octant always holds it whole and splitting never
    // reduces the 500. Only the depth cap ends the descent.
    for (int i = 0; i < 500; ++i) {
        const float p[3] = {0.25f, 0.25f, 0.25f};
        mesh.triangle(p, p, p);
    }
    mesh.build(100);
    int deepest = 0, stored = 0;
    preOrder(*mesh.group.octree, [&](const OctreeNode& node, int depth) {
        deepest = std::max(deepest, depth);
        stored += node.triangleCount;
    });
    EXPECT_EQ(stored, 501);
    EXPECT_LE(deepest, kOctreeMaxDepth);
}

TEST(Octree, EmptyGroupRebuildAndRelease) {
    Mesh mesh;
    mesh.build(100);
    ASSERT_NE(mesh.group.octree, nullptr);
    EXPECT_EQ(mesh.group.octree->triangleCount, 0);
    // No vertex ever narrows the starting bounds, so the minimum stays above the maximum.
    EXPECT_GT(mesh.group.octree->boxMin[0], mesh.group.octree->boxMax[0]) << "inverted box";

    // The root box becomes [0, 200] with its centre at 100. Sizes 1 to 100 fit child 0 and the
    // larger ones cross the centre, so there must be children.
    for (int i = 0; i < 200; ++i) mesh.frame(float(i + 1));
    mesh.build(10);  // replaces the old tree
    int stored = 0;
    preOrder(*mesh.group.octree, [&](const OctreeNode& node, int) { stored += node.triangleCount; });
    EXPECT_EQ(stored, 200);
    EXPECT_GT(nonNullChildren(*mesh.group.octree), 0);

    // The second argument decides the node's fate: 0 drops its contents but keeps the node, 1 also
    // deletes it and leaves the owning pointer null.
    freeOctreeNode(mesh.group.octree, 0);  // empties the node, keeps it
    ASSERT_NE(mesh.group.octree, nullptr);
    EXPECT_EQ(mesh.group.octree->triangleCount, 0);
    EXPECT_EQ(nonNullChildren(*mesh.group.octree), 0);
    freeOctreeNode(mesh.group.octree, 1);
    EXPECT_EQ(mesh.group.octree, nullptr);

    // The vertex count is the first index that is not valid. The 200 good triangles are still in
    // the group, so one bad index is enough to leave it without a tree.
    mesh.group.triangles.push_back(static_cast<uint32_t>(mesh.vertices.size()));  // out of range
    mesh.group.triangles.push_back(0);
    mesh.group.triangles.push_back(0);
    // These indices bypass triangle(), so the count has to be raised by hand.
    mesh.group.triangleCount += 1;
    mesh.build(100);
    EXPECT_EQ(mesh.group.octree, nullptr);
}

}  // namespace
}  // namespace orv
