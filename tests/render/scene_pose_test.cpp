#include <gtest/gtest.h>

#include <cmath>

#include "gfx/d3dx.h"
#include "render_test_scene.h"
#include "scene/light_setup.h"
#include "scene/scene_pose.h"
#include "scene/sky_box.h"

namespace orv {
namespace {

D3DXVECTOR4 transformPoint(const D3DXMATRIX& m, float x, float y, float z) {
    D3DXVECTOR4 in{x, y, z, 1.0f}, out;
    D3DXVec4Transform(&out, &in, &m);
    return out;
}

TEST(Camera, ProjectionOfTheWorkedExample) {
    test::RecordingRenderer r;
    auto scene = test::cubeScene();
    scene->cameras[0].fieldOfView = 90.0f;
    scene->cameras[0].nearClip = 1.0f;
    scene->cameras[0].farClip = 1000.0f;
    setupCamera(r.renderer.device, *scene, 0);
    const D3DMATRIX p = r.device().transform(D3DTRANSFORMSTATE_PROJECTION);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6);
    EXPECT_NEAR(p.m[0][0], 0.8333333f, 1e-6);
    EXPECT_NEAR(p.m[2][2], -1000.0f / 1001.0f, 1e-6);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_NEAR(p.m[3][2], -1000.0f / 1001.0f, 1e-5);
    // A point at the far distance gets a depth below 1: no far clipping.
    const D3DXVECTOR4 far = transformPoint(static_cast<const D3DXMATRIX&>(p), 0, 0, -1000);
    EXPECT_NEAR(far.z / far.w, 999.0f / 1001.0f, 1e-5);
}

TEST(Camera, TurnedCameraSeesItsTargetOnTheViewAxis) {
    // A camera at (3, -4, 2) aimed at (0, 5, 1): its own -y points at the
    // target, +z up. Build that rotation, then check the view.
    const float cam[3] = {3, -4, 2}, target[3] = {0, 5, 1};
    float f[3] = {target[0] - cam[0], target[1] - cam[1], target[2] - cam[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& c : f) c /= fl;
    // Camera axes in world space: y = -f, x = (f x up) normalised, z = x x y.
    float x[3] = {f[1] * 1 - f[2] * 0, f[2] * 0 - f[0] * 1, 0};
    const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    x[0] /= xl;
    x[1] /= xl;
    const float y[3] = {-f[0], -f[1], -f[2]};
    const float z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // Quaternion of the rotation whose rows are the camera axes.
    const float m[3][3] = {{x[0], x[1], x[2]}, {y[0], y[1], y[2]}, {z[0], z[1], z[2]}};
    const float w = std::sqrt(1.0f + m[0][0] + m[1][1] + m[2][2]) * 0.5f;
    TransformSample pose;
    pose.position[0] = cam[0];
    pose.position[1] = cam[1];
    pose.position[2] = cam[2];
    pose.rotation[0] = (m[1][2] - m[2][1]) / (4 * w);
    pose.rotation[1] = (m[2][0] - m[0][2]) / (4 * w);
    pose.rotation[2] = (m[0][1] - m[1][0]) / (4 * w);
    pose.rotation[3] = w;

    D3DXMATRIX view;
    cameraViewMatrix(&view, pose, false);
    const D3DXVECTOR4 t = transformPoint(view, target[0], target[1], target[2]);
    EXPECT_NEAR(t.x, 0.0f, 1e-4);
    EXPECT_NEAR(t.y, 0.0f, 1e-4);
    EXPECT_NEAR(t.z, -fl, 1e-3);
    // Up on screen is the camera's +z.
    const D3DXVECTOR4 above = transformPoint(view, target[0] + z[0], target[1] + z[1], target[2] + z[2]);
    EXPECT_NEAR(above.y, 1.0f, 1e-4);

    D3DXMATRIX origin;
    cameraViewMatrix(&origin, pose, true);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(origin.m[3][j], 0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(origin.m[i][j], view.m[i][j]);
}

// Where a world point lands in the 640 x 480 picture through the device's
// view and projection.
struct Pixel {
    float x, y;
};
Pixel toPixel(const RecordingDevice& device, const float p[3]) {
    const D3DXMATRIX view(device.transform(D3DTRANSFORMSTATE_VIEW));
    const D3DXMATRIX projection(device.transform(D3DTRANSFORMSTATE_PROJECTION));
    const D3DXVECTOR4 v = transformPoint(view, p[0], p[1], p[2]);
    D3DXVECTOR4 clip;
    D3DXVec4Transform(&clip, &v, &projection);
    return {(clip.x / clip.w + 1.0f) * 320.0f, (1.0f - clip.y / clip.w) * 240.0f};
}

// The camera set-up shows the world mirrored against a right-handed camera:
// a point on the camera's own +x shows right of the centre, on its own +z
// above it, and a triangle wound right-handed about a normal that faces the
// camera runs clockwise on screen (the side counter-clockwise culling
// keeps). A flipped axis moves a point to the other side or turns a winding.
TEST(Camera, OwnXShowsOnTheRightAndFacingTrianglesRunClockwise) {
    const float s = 0.70710677f;
    const float turns[][4] = {
        {0, 0, 0, 1},               // looking along -y, +z up: world +x on the right
        {0, 0, s, s},               // a quarter turn about z: looking along +x
        {0.3f, -0.5f, 0.2f, 0.7874008f},  // oblique
    };
    for (const auto& q : turns) {
        SCOPED_TRACE(::testing::Message() << q[0] << " " << q[1] << " " << q[2] << " " << q[3]);
        test::RecordingRenderer r;
        auto scene = test::cubeScene();
        TransformSample& pose = scene->cameras[0].transform;
        const float eye[3] = {4, -2, 1};
        for (int i = 0; i < 3; ++i) pose.position[i] = eye[i];
        for (int i = 0; i < 4; ++i) pose.rotation[i] = q[i];
        setupCamera(r.renderer.device, *scene, 0);

        // The camera's own axes in the world: the rows of its rotation.
        D3DXMATRIX rotation;
        const D3DXQUATERNION quaternion{q[0], q[1], q[2], q[3]};
        D3DXMatrixRotationQuaternion(&rotation, &quaternion);
        auto at = [&](float right, float ahead, float up, float out[3]) {
            for (int i = 0; i < 3; ++i)
                out[i] = eye[i] + right * rotation.m[0][i] - ahead * rotation.m[1][i] + up * rotation.m[2][i];
        };
        float ahead[3], right[3], above[3];
        at(0, 10, 0, ahead);
        at(2, 10, 0, right);
        at(0, 10, 2, above);
        const Pixel centre = toPixel(r.device(), ahead);
        EXPECT_NEAR(centre.x, 320.0f, 1e-2);
        EXPECT_NEAR(centre.y, 240.0f, 1e-2);
        EXPECT_GT(toPixel(r.device(), right).x, 320.0f + 50.0f);
        EXPECT_NEAR(toPixel(r.device(), right).y, 240.0f, 1e-2);
        EXPECT_LT(toPixel(r.device(), above).y, 240.0f - 50.0f);

        // ahead -> above -> right turns right-handed about the camera's own
        // +y, back towards the eye: own z x own x = own y.
        const Pixel a = centre, b = toPixel(r.device(), above), c = toPixel(r.device(), right);
        const float turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(turn, 0.0f) << "clockwise, with pixel rows growing downwards";
    }
}

TEST(Animation, TracksCopyTheirSampleAndLeaveOthersAlone) {
    auto scene = test::cubeScene();
    TransformSample* node = &scene->objects[0].transform;
    AnimationTrack a, b;
    a.node = node;
    b.node = node;
    a.samples.resize(3);
    b.samples.resize(3);
    a.samples[2].position[0] = 5;
    b.samples[2].position[0] = 7;
    AnimationTrack unattached;
    unattached.samples.resize(3);
    scene->tracks = {a, b, unattached};
    applyAnimation(*scene, 2);
    EXPECT_EQ(node->position[0], 7);  // the later track wins
}

TEST(Animation, ShortTracksHoldTheirLastSampleWhateverWasDrawnBefore) {
    // A node's pose at a frame must not depend on the frames drawn before:
    // past its samples a track holds its last one, before frame 0 its first.
    auto scene = test::cubeScene();
    TransformSample* node = &scene->objects[0].transform;
    AnimationTrack shortTrack;
    shortTrack.node = node;
    shortTrack.samples.resize(3);
    for (int i = 0; i < 3; ++i) shortTrack.samples[i].position[0] = 10.0f + i;
    scene->tracks = {shortTrack};
    for (int32_t before : {0, 1, 2, 7}) {
        SCOPED_TRACE(before);
        applyAnimation(*scene, before);
        applyAnimation(*scene, 5);
        EXPECT_EQ(node->position[0], 12.0f);
        applyAnimation(*scene, before);
        applyAnimation(*scene, -2);
        EXPECT_EQ(node->position[0], 10.0f);
    }
}

TEST(Lights, DeviceRecordsAmbientAndSlots) {
    test::RecordingRenderer r;
    auto scene = test::cubeScene();
    scene->ambient[0] = scene->ambient[1] = scene->ambient[2] = 0.04314f;
    scene->lights.resize(6);
    scene->lights[0].colour[0] = scene->lights[0].colour[1] = scene->lights[0].colour[2] = 0.5f;
    scene->lights[0].multiplier = 2.0f;
    scene->lights[1].attenuated = 1;
    scene->lights[1].range = 200.0f;
    scene->lights[1].kind = 1;
    resetEnabledLightCount();
    setupLights(r.renderer.device, *scene);
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_AMBIENT), 0xFF0B0B0Bu);

    const D3DLIGHT7 l0 = r.device().light(0);
    EXPECT_EQ(l0.dltType, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(l0.dcvDiffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(l0.dcvSpecular.b, 1.0f);
    EXPECT_FLOAT_EQ(l0.dvRange, D3DLIGHT_RANGE_MAX);
    EXPECT_FLOAT_EQ(l0.dvAttenuation0, 1.0f);
    EXPECT_NEAR(l0.dvDirection.y, -0.70710677f, 1e-6);  // own -y, length 1/sqrt(2)
    EXPECT_NEAR(l0.dvTheta, -0.017453292f, 1e-9);
    const D3DLIGHT7 l1 = r.device().light(1);
    EXPECT_EQ(l1.dltType, D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(l1.dvRange, 200.0f);
    EXPECT_FLOAT_EQ(l1.dvAttenuation1, 0.4f);

    // Six lights, then two: slots 2..5 go off; six again: all back on.
    scene->lights.resize(2);
    setupLights(r.renderer.device, *scene);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(r.device().lightEnabled(i), i < 2) << i;
    scene->lights.resize(6);
    setupLights(r.renderer.device, *scene);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_TRUE(r.device().lightEnabled(i)) << i;

    float black[3] = {0, 0, 0};
    EXPECT_EQ(ambientColour(black), 0xFF000000u);
}

TEST(Lights, TargetedLightFollowsItsTarget) {
    SceneLight light;
    TransformSample target;
    target.position[0] = 3;
    target.position[2] = 4;
    light.target = &target;
    const D3DLIGHT7 d = deviceLight(light);
    EXPECT_NEAR(d.dvDirection.x, 0.6f, 1e-6);
    EXPECT_NEAR(d.dvDirection.z, 0.8f, 1e-6);
}

TEST(SkyBox, CubeSizeFollowsTheCameraAndStatesAreRestored) {
    test::RecordingRenderer r;
    auto scene = test::cubeScene();
    SkyBox box;
    scene->skyBox = &box;
    drawSkyBox(r.renderer, *scene);
    void* memory = nullptr;
    ASSERT_EQ(r.renderer.skyVertexBuffer->Lock(0, &memory, nullptr), D3D_OK);
    const auto* v = static_cast<const D3DLVERTEX*>(memory);
    EXPECT_FLOAT_EQ(v[0].x, -500.5f);
    EXPECT_FLOAT_EQ(v[23].z, 500.5f);
    for (int i = 0; i < 24; ++i) {
        EXPECT_TRUE(v[i].tu == 0.001953125f || v[i].tu == 0.998046875f);
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
    }
    r.renderer.skyVertexBuffer->Unlock();
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW);
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_ZENABLE), 1u);
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_LIGHTING), 1u);
    EXPECT_EQ(r.device().drawCalls(), 6);

    // No sky box: nothing at all reaches the device.
    scene->skyBox = nullptr;
    r.log.clear();
    drawSkyBox(r.renderer, *scene);
    EXPECT_EQ(r.log.text(), "");
}

}  // namespace
}  // namespace orv
