/*
 * Checks the view-frustum planes and the box culling built on them, using the cube scene's first
 * camera. One test carries the planes into world space through the inverted view matrix and
 * classifies hand-placed boxes; the other passes identity matrices and compares plane coefficients
 * directly in view space. No device is involved.
 */
#include "render/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/d3dx.h"
#include "render_test_scene.h"
#include "scene/scene_pose.h"

namespace orv {
namespace {

// Planes in the world space of the test camera (at (0, 10, 0) looking along
// -y): model space = world space.
FrustumPlanes worldFrustum(const Scene& scene) {
    D3DXMATRIX view, inverseView, identity;
    // The camera's translation must stay in the view: the cases below rely on the near plane at y
    // = 9 and the far one at y = -990.
    cameraViewMatrix(&view, scene.cameras[0].transform, false);
    D3DXMatrixInverse(&inverseView, nullptr, &view);
    D3DXMatrixIdentity(&identity);
    FrustumPlanes planes;
    buildFrustum(planes, scene, identity, inverseView);
    return planes;
}

struct BoxCase {
    const char* what;
    float lo[3], hi[3];
    BoxClass expected;
};

TEST(Frustum, ClassifiesBoxes) {
    auto scene = test::cubeScene();
    const FrustumPlanes planes = worldFrustum(*scene);
    // Touching a plane from outside counts as outside, hence the flat box at y = 9. At depth 20
    // the left edge lies near x = -20 * tan 36 = -14.5, so a box spanning -20 to 0 crosses it.
    const BoxCase cases[] = {
        {"in front, small", {-1, -1, -1}, {1, 1, 1}, BoxInside},
        {"behind the camera", {-1, 11, -1}, {1, 13, 1}, BoxOutside},
        {"beyond the far distance", {-1, -1000, -1}, {1, -995, 1}, BoxOutside},
        {"encloses the view", {-5000, -5000, -5000}, {5000, 5000, 5000}, BoxCrossing},
        {"flat in the near plane", {-0.1f, 9, -0.1f}, {0.1f, 9, 0.1f}, BoxOutside},
        {"far off to the side", {500, -20, -1}, {510, -10, 1}, BoxOutside},
        {"across the left edge", {-20, -20, -1}, {0, -10, 1}, BoxCrossing},
    };
    for (const BoxCase& c : cases) EXPECT_EQ(classifyBox(planes, c.lo, c.hi), c.expected) << c.what;
}

TEST(Frustum, SidePlanesOfA60DegreeCamera) {
    auto scene = test::cubeScene();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    FrustumPlanes planes;
    buildFrustum(planes, *scene, identity, identity);  // view space as it stands
    // Top and bottom at 30 degrees from the view axis, left and right at 36.
    EXPECT_NEAR(planes.top.b, std::cos(30 * 3.14159265f / 180), 1e-5);
    EXPECT_NEAR(planes.top.c, std::sin(30 * 3.14159265f / 180), 1e-5);
    EXPECT_NEAR(planes.right.a, std::cos(36 * 3.14159265f / 180), 1e-5);
    EXPECT_NEAR(planes.left.a, -std::cos(36 * 3.14159265f / 180), 1e-5);
    // Positive means outside: the eye is 1 unit outside the near plane and 1000 inside the far
    // one.
    EXPECT_FLOAT_EQ(planes.near.d, 1.0f);
    EXPECT_FLOAT_EQ(planes.far.d, -1000.0f);
}

}  // namespace
}  // namespace orv
