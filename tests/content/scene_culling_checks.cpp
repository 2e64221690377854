// The engine draws an object only while its first group's box is in view
// (it skips the whole object otherwise). Checked here on the generated
// scenes: no object is dropped while any of it is in view, for every
// camera in every frame, so sets and props never vanish.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/scene_support.h"

namespace orv {
namespace {

using namespace scenecheck;

class SceneCulling : public ::testing::TestWithParam<Expected> {};

// What one camera sees at one frame, as the engine culls: the view axes
// in world space (forward is the camera's own -y, up its +z) and the
// half-angles of the frustum (the sides at 1.2 times the vertical one).
struct View {
    double eye[3], right[3], up[3], forward[3];
    double tanV, tanH, nearClip, farClip;

    View(const SceneCamera& cam, const TransformSample& pose) {
        double r[3][3];
        rotationMatrix(pose.rotation, r);
        for (int j = 0; j < 3; ++j) {
            eye[j] = pose.position[j];
            right[j] = r[0][j];
            forward[j] = -r[1][j];
            up[j] = r[2][j];
        }
        double h = cam.fieldOfView * M_PI / 360;
        tanV = std::tan(h);
        tanH = std::tan(1.2 * h);
        nearClip = cam.nearClip;
        farClip = cam.farClip;
    }
    // Which of the six planes a world point is outside of (bit mask).
    [[nodiscard]] int outside(const double p[3]) const {
        double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
        double x = d[0] * right[0] + d[1] * right[1] + d[2] * right[2];
        double y = d[0] * up[0] + d[1] * up[1] + d[2] * up[2];
        double z = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];
        return (z <= nearClip) | (z >= farClip) << 1 | (y >= z * tanV) << 2 | (-y >= z * tanV) << 3 |
               (x >= z * tanH) << 4 | (-x >= z * tanH) << 5;
    }
};

// A room whose first group is its floor would vanish whenever the camera
// looks up.
TEST_P(SceneCulling, NoObjectIsCulledWhileAnyOfItIsInView) {
    auto scene = source().load(GetParam().file);
    ASSERT_TRUE(scene) << GetParam().file << " missing from " << source().describe();
    std::vector<Box> firstBox;
    for (const auto& o : scene->objects) {
        Box b;
        if (!o.groups.empty())
            for (uint32_t i : o.groups[0].triangles) b.add(o.vertices[i]);
        firstBox.push_back(b);
    }
    for (const auto& cam : scene->cameras) {
        int reported = 0;
        for (int f = 0; f < scene->frameCount && reported < 3; ++f) {
            View view(cam, poseAt(*scene, cam.id, cam.transform, f));
            for (size_t i = 0; i < scene->objects.size() && reported < 3; ++i) {
                const SceneObject& o = scene->objects[i];
                if (o.groups.empty() || o.groups[0].triangles.empty()) continue;
                TransformSample pose = poseAt(*scene, o.id, o.transform, f);
                int allOutside = 0x3F;
                for (int c = 0; c < 8; ++c) {
                    SceneVertex corner;
                    corner.x = static_cast<float>(c & 1 ? firstBox[i].hi[0] : firstBox[i].lo[0]);
                    corner.y = static_cast<float>(c & 2 ? firstBox[i].hi[1] : firstBox[i].lo[1]);
                    corner.z = static_cast<float>(c & 4 ? firstBox[i].hi[2] : firstBox[i].lo[2]);
                    double w[3];
                    toWorld(pose, corner, w);
                    allOutside &= view.outside(w);
                }
                if (!allOutside) continue;  // drawn
                for (const auto& v : o.vertices) {
                    double w[3];
                    toWorld(pose, v, w);
                    if (view.outside(w)) continue;
                    ADD_FAILURE() << o.name << " is culled at frame " << f << " of " << cam.name
                                  << " while part of it is in view";
                    ++reported;
                    break;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, SceneCulling, ::testing::ValuesIn(expectations()), sceneTestName);

}  // namespace
}  // namespace orv
