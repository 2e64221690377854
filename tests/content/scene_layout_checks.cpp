// Checks of how the generated scenes are laid out in space, frame by frame:
// the cameras never pass through a solid prop, and the board game's die
// stays under its dome while it jumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "content/scene_support.h"

namespace orv {
namespace {

using namespace scenecheck;

// The solid parts of an object: its opaque triangles split into pieces
// that share welded vertex positions, each with its model-space box.
std::vector<Box> solidParts(const SceneObject& o) {
    const Welded welded = weldPositions(o, 64);
    const std::vector<int>& wid = welded.id;
    std::vector<int> parent(welded.count);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    std::vector<bool> used(welded.count, false);
    for (const auto& g : o.groups) {
        if (!g.material || g.material->opacity < 1.0f) continue;
        for (size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
            int a = find(wid[g.triangles[t]]);
            for (int k = 0; k < 3; ++k) {
                used[wid[g.triangles[t + k]]] = true;
                parent[find(wid[g.triangles[t + k]])] = a;
            }
        }
    }
    std::map<int, Box> parts;
    for (size_t i = 0; i < o.vertices.size(); ++i)
        if (used[wid[i]]) parts[find(wid[i])].add(o.vertices[i]);
    std::vector<Box> out;
    for (auto& [root, box] : parts) out.push_back(box);
    return out;
}

class SceneLayout : public ::testing::TestWithParam<Expected> {};

// Every camera, in every frame, stays out of the solid parts of the props
// (by their boxes, grown by the near clip distance). The enclosing set
// (a part whose box holds every camera in every frame: a room, a dome)
// is what the cameras look at from inside and does not count.
TEST_P(SceneLayout, CamerasStayClearOfSolidProps) {
    auto scene = source().load(GetParam().file);
    ASSERT_TRUE(scene);
    struct Part {
        size_t object;
        Box box;
    };
    std::vector<Part> parts;
    for (size_t i = 0; i < scene->objects.size(); ++i)
        for (const Box& b : solidParts(scene->objects[i])) parts.push_back({i, b});

    std::vector<std::vector<TransformSample>> objectPose(scene->objects.size());
    for (size_t i = 0; i < scene->objects.size(); ++i)
        for (int f = 0; f < scene->frameCount; ++f)
            objectPose[i].push_back(poseAt(*scene, scene->objects[i].id, scene->objects[i].transform, f));
    auto inside = [&](const Part& p, const SceneCamera& cam, int f, double margin) {
        TransformSample c = poseAt(*scene, cam.id, cam.transform, f);
        double local[3];
        toModel(objectPose[p.object][f], c.position, local);
        return p.box.contains(local, margin);
    };

    std::vector<bool> enclosing(parts.size(), true);
    for (size_t k = 0; k < parts.size(); ++k)
        for (const auto& cam : scene->cameras)
            for (int f = 0; f < scene->frameCount && enclosing[k]; ++f)
                enclosing[k] = inside(parts[k], cam, f, 0);

    for (const auto& cam : scene->cameras) {
        int reported = 0;
        for (int f = 0; f < scene->frameCount && reported < 3; ++f)
            for (size_t k = 0; k < parts.size(); ++k) {
                if (enclosing[k] || !inside(parts[k], cam, f, cam.nearClip)) continue;
                ADD_FAILURE() << cam.name << " at frame " << f << " is inside a part of "
                              << scene->objects[parts[k].object].name;
                ++reported;
                break;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, SceneLayout, ::testing::ValuesIn(expectations()), sceneTestName);

const SceneObject* objectNamed(const Scene& scene, const std::string& name) {
    for (const auto& o : scene.objects)
        if (o.name == name) return &o;
    return nullptr;
}

// The die hops and tumbles under the clear dome: in every frame each of
// its corners lies within the dome's surface of revolution (the dome's own
// vertices give its height at each distance from its axis).
TEST(KimbleDie, StaysInsideItsDomeInEveryFrame) {
    auto scene = source().load("kimble.sol");
    ASSERT_TRUE(scene);
    const SceneObject* die = objectNamed(*scene, "Die");
    const SceneObject* dome = objectNamed(*scene, "Dome");
    ASSERT_TRUE(die && dome);
    // The dome's profile, (distance from the axis, height), in its model space.
    // Sorted by distance, with the highest point at that distance or beyond:
    // a lower bound of the dome's height at any distance.
    std::vector<std::pair<double, double>> profile;
    for (const auto& v : dome->vertices) profile.push_back({std::hypot(v.x, v.z), v.y});
    std::sort(profile.begin(), profile.end());
    for (size_t i = profile.size(); i-- > 1;) profile[i - 1].second = std::max(profile[i - 1].second, profile[i].second);
    auto roofAt = [&](double r) {
        auto it = std::lower_bound(profile.begin(), profile.end(), std::make_pair(r, -1e30));
        return it == profile.end() ? -1e30 : it->second;
    };
    int failures = 0;
    for (int f = 0; f < scene->frameCount && failures < 3; ++f) {
        TransformSample diePose = poseAt(*scene, die->id, die->transform, f);
        TransformSample domePose = poseAt(*scene, dome->id, dome->transform, f);
        for (const auto& v : die->vertices) {
            double w[3], local[3];
            toWorld(diePose, v, w);
            float wf[3] = {static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])};
            toModel(domePose, wf, local);
            double r = std::hypot(local[0], local[2]);
            if (local[1] <= roofAt(r)) continue;
            ADD_FAILURE() << "die corner outside the dome at frame " << f << " (r " << r << ", height "
                          << local[1] << ", roof " << roofAt(r) << ")";
            ++failures;
            break;
        }
    }
}

}  // namespace
}  // namespace orv
