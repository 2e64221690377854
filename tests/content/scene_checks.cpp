// Checks over the ten generated scene files, loaded with the engine's own
// loader from the archive the build made (or, before packing exists, from
// the generator's output folder): what the engine relies on and what the
// timeline needs of each scene.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "content/scene_support.h"

namespace orv {
namespace {

using namespace scenecheck;

// Angle in degrees between the view's -z axis and the direction to a
// point, with the view built as the engine builds it: the transposed
// rotation with its second and third columns exchanged.
double aimError(const TransformSample& cam, const TransformSample& target) {
    double r[3][3];
    rotationMatrix(cam.rotation, r);
    double d[3] = {target.position[0] - cam.position[0], target.position[1] - cam.position[1],
                   target.position[2] - cam.position[2]};
    double local[3];  // d × transpose(R): components along the camera's own axes
    for (int j = 0; j < 3; ++j) local[j] = d[0] * r[j][0] + d[1] * r[j][1] + d[2] * r[j][2];
    double view[3] = {local[0], local[2], local[1]};
    double len = std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
    if (len == 0) return 180;
    double c = std::clamp(-view[2] / len, -1.0, 1.0);
    return std::acos(c) * 180 / M_PI;
}

struct Winding {
    size_t agree = 0, total = 0;
    bool closed = true;
    double volume = 0;
};

// Winding against vertex normals, closedness (every edge between welded
// positions used exactly twice) and signed volume of one object.
Winding windingOf(const SceneObject& o) {
    Winding w;
    const std::vector<int> wid = weldPositions(o, 256).id;
    std::map<std::pair<int, int>, int> edges;
    for (const auto& g : o.groups)
        for (size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
            const auto& a = o.vertices[g.triangles[t]];
            const auto& b = o.vertices[g.triangles[t + 1]];
            const auto& c = o.vertices[g.triangles[t + 2]];
            double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            double vn[3] = {a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
            ++w.total;
            if (n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2] > 0) ++w.agree;
            w.volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6;
            int ids[3] = {wid[g.triangles[t]], wid[g.triangles[t + 1]], wid[g.triangles[t + 2]]};
            for (int k = 0; k < 3; ++k) {
                int p = ids[k], q = ids[(k + 1) % 3];
                if (p != q) ++edges[{std::min(p, q), std::max(p, q)}];
            }
        }
    for (const auto& [e, count] : edges)
        if (count != 2) w.closed = false;
    return w;
}

// Whether any camera starts inside the object's bounding box.
bool enclosesACamera(const Scene& scene, const SceneObject& o) {
    double r[3][3];
    rotationMatrix(o.transform.rotation, r);
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (const auto& v : o.vertices) {
        double p[3] = {v.x, v.y, v.z};
        for (int j = 0; j < 3; ++j) {
            double w = p[0] * r[0][j] + p[1] * r[1][j] + p[2] * r[2][j] + o.transform.position[j];
            lo[j] = std::min(lo[j], w);
            hi[j] = std::max(hi[j], w);
        }
    }
    for (const auto& c : scene.cameras) {
        TransformSample t = poseAt(scene, c.id, c.transform, 0);
        bool inside = true;
        for (int j = 0; j < 3; ++j) inside = inside && t.position[j] > lo[j] && t.position[j] < hi[j];
        if (inside) return true;
    }
    return false;
}

class SceneFile : public ::testing::TestWithParam<Expected> {};

TEST_P(SceneFile, LoadsWithinTheEngineLimits) {
    const Expected& e = GetParam();
    auto scene = source().load(e.file);
    ASSERT_TRUE(scene) << e.file << " missing from " << source().describe();

    EXPECT_GE(scene->frameCount, e.minFrames);
    EXPECT_GE(scene->cameraCount, e.minCameras);
    EXPECT_GT(scene->lightCount, 0);
    EXPECT_LE(scene->lightCount, 8) << "more lights than the device has slots";
    EXPECT_EQ(scene->objectCount, static_cast<int32_t>(scene->objects.size()));
    for (const auto& t : scene->tracks) {
        EXPECT_EQ(t.sampleCount, scene->frameCount) << "track of node " << t.nodeId;
        EXPECT_NE(t.node, nullptr) << "track of node " << t.nodeId << " moves nothing";
    }
    for (const char* name : e.nodes) EXPECT_NE(findObjectByName(scene.get(), name), nullptr) << name;
    for (const auto& t : scene->textures) EXPECT_TRUE(source().exists(t.fileName)) << t.fileName;
    for (const auto& m : scene->materials) {
        EXPECT_GE(m.opacity, 0.0f);
        EXPECT_LE(m.opacity, 1.0f);
    }
    for (const auto& o : scene->objects) {
        EXPECT_LE(o.vertexCount, kMaxObjectVertices) << o.name;
        for (const auto& g : o.groups) {
            ASSERT_GT(g.triangleCount, 0) << o.name;
            EXPECT_NE(g.material, nullptr) << o.name;
            uint32_t first = g.triangles[0];
            for (uint32_t i : g.triangles) {
                EXPECT_GE(i, first) << o.name;
                EXPECT_LT(i, static_cast<uint32_t>(o.vertexCount)) << o.name;
            }
        }
    }
}

TEST_P(SceneFile, CamerasAimAtTheirTargetsInEveryPart) {
    const Expected& e = GetParam();
    auto scene = source().load(e.file);
    ASSERT_TRUE(scene);
    for (const auto& cam : scene->cameras) {
        const TransformSample* targetLoaded = loadedTransform(*scene, cam.targetId);
        ASSERT_NE(targetLoaded, nullptr) << cam.name << " has no target marker";
        for (int k = 0; k < 16; ++k) {
            int frame = k * (scene->frameCount - 1) / 15;
            TransformSample c = poseAt(*scene, cam.id, cam.transform, frame);
            TransformSample t = poseAt(*scene, cam.targetId, *targetLoaded, frame);
            EXPECT_LT(aimError(c, t), 0.25) << cam.name << " at frame " << frame;
        }
    }
}

TEST_P(SceneFile, ClosedMeshesFaceOutwardWithMatchingNormals) {
    const Expected& e = GetParam();
    auto scene = source().load(e.file);
    ASSERT_TRUE(scene);
    int closedSeen = 0;
    for (const auto& o : scene->objects) {
        if (o.vertexCount == 0) continue;
        Winding w = windingOf(o);
        if (!w.closed) continue;
        ++closedSeen;
        EXPECT_GE(static_cast<double>(w.agree), 0.99 * w.total) << o.name << ": " << w.agree << " of " << w.total;
        // A closed mesh round a camera is seen from inside (a dome or a
        // room) and faces inward on purpose.
        if (!enclosesACamera(*scene, o)) {
            EXPECT_GT(w.volume, 0) << o.name << " is inside out";
        }
    }
    EXPECT_GT(closedSeen, 0) << "no solid object to check";
}

INSTANTIATE_TEST_SUITE_P(Generated, SceneFile, ::testing::ValuesIn(expectations()), sceneTestName);

}  // namespace
}  // namespace orv
