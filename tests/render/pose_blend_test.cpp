// Posing between baked frames: halfway poses, the shorter arc across the
// quaternion sign seam, held steps (track end, jumps alone and in pairs,
// clamped frames), and the camera's aim at fractional frames.
#include "scene/pose_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "gfx/d3dx.h"
#include "render_test_scene.h"
#include "scene/scene.h"
#include "scene/scene_pose.h"

namespace orv {
namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

TransformSample pose(float x, float y, float z, float axisX, float axisY, float axisZ,
                     float degrees) {
    TransformSample p;
    p.position[0] = x, p.position[1] = y, p.position[2] = z;
    const float s = std::sin(degrees * kDegrees * 0.5f);
    p.rotation[0] = axisX * s, p.rotation[1] = axisY * s, p.rotation[2] = axisZ * s;
    p.rotation[3] = std::cos(degrees * kDegrees * 0.5f);
    return p;
}

TransformSample negated(TransformSample p) {
    for (float& c : p.rotation) c = -c;
    return p;
}

// The same rotation whatever the quaternion's sign.
void expectSameRotation(const TransformSample& a, const TransformSample& b) {
    float dot = 0;
    for (int i = 0; i < 4; ++i) dot += a.rotation[i] * b.rotation[i];
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

TEST(PoseBlend, HalfwayAndQuarterPoses) {
    struct Row {
        const char* what;
        TransformSample a, b;
        float t;
        TransformSample expected;
    };
    const Row rows[] = {
        {"translation", pose(0, 0, 0, 0, 0, 1, 0), pose(2, 4, -6, 0, 0, 1, 0), 0.5f,
         pose(1, 2, -3, 0, 0, 1, 0)},
        {"quarter turn, a quarter of the way", pose(0, 0, 0, 1, 0, 0, 0), pose(0, 0, 0, 1, 0, 0, 90),
         0.25f, pose(0, 0, 0, 1, 0, 0, 22.5f)},
        // 170 and 190 degrees about z are 20 degrees apart across the seam:
        // halfway is 180, not the 0 the long way round passes.
        {"across the 180 degree seam", pose(0, 0, 0, 0, 0, 1, 170), pose(0, 0, 0, 0, 0, 1, -170),
         0.5f, pose(0, 0, 0, 0, 0, 1, 180)},
        // q and -q are one rotation: no turn at all.
        {"sign flip only", pose(0, 0, 0, 0, 1, 0, 30), negated(pose(0, 0, 0, 0, 1, 0, 30)), 0.5f,
         pose(0, 0, 0, 0, 1, 0, 30)},
        {"nearly equal", pose(0, 0, 0, 0, 1, 0, 30), pose(0, 0, 0, 0, 1, 0, 30.01f), 0.5f,
         pose(0, 0, 0, 0, 1, 0, 30.005f)},
        {"both", pose(-1, 0, 1, 0, 1, 0, -40), pose(1, 2, 3, 0, 1, 0, 40), 0.5f,
         pose(0, 1, 2, 0, 1, 0, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TransformSample got = blendPoses(r.a, r.b, r.t);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.position[i], r.expected.position[i], 1e-5f);
        expectSameRotation(got, r.expected);
    }
}

AnimationTrack trackOf(const std::vector<TransformSample>& samples) {
    AnimationTrack t;
    t.samples = samples;
    t.sampleCount = static_cast<int32_t>(samples.size());
    return t;
}

TEST(PoseBlend, TrackSamplingTable) {
    // x moves 1 a frame, except a teleport of 50 between frames 3 and 4;
    // then it rests.
    const AnimationTrack moving = trackOf({pose(0, 0, 0, 0, 0, 1, 0), pose(1, 0, 0, 0, 0, 1, 0),
                                           pose(2, 0, 0, 0, 0, 1, 0), pose(3, 0, 0, 0, 0, 1, 0),
                                           pose(53, 0, 0, 0, 0, 1, 0), pose(54, 0, 0, 0, 0, 1, 0),
                                           pose(55, 0, 0, 0, 0, 1, 0)});
    // Rest, then motion starting at full speed: a start, not a jump.
    const AnimationTrack starting = trackOf({pose(0, 0, 0, 0, 0, 1, 0), pose(0, 0, 0, 0, 0, 1, 0),
                                             pose(10, 0, 0, 0, 0, 1, 0), pose(22, 0, 0, 0, 0, 1, 0)});
    // Turning 10 degrees a frame, then snapping round by 120.
    const AnimationTrack turning = trackOf({pose(0, 0, 0, 0, 0, 1, 0), pose(0, 0, 0, 0, 0, 1, 10),
                                            pose(0, 0, 0, 0, 0, 1, 20), pose(0, 0, 0, 0, 0, 1, 140),
                                            pose(0, 0, 0, 0, 0, 1, 150)});
    const auto alongX = [](std::initializer_list<float> xs) {
        std::vector<TransformSample> samples;
        for (float x : xs) samples.push_back(pose(x, 0, 0, 0, 0, 1, 0));
        return trackOf(samples);
    };
    const auto aboutZ = [](std::initializer_list<float> degrees) {
        std::vector<TransformSample> samples;
        for (float d : degrees) samples.push_back(pose(0, 0, 0, 0, 0, 1, d));
        return trackOf(samples);
    };
    // One frame away and straight back, and two cuts in a row: each step of
    // the pair is a cut, though each is about as large as the other.
    const AnimationTrack excursion = alongX({0, 1, 2, 500, 3, 4, 5});
    const AnimationTrack twoCuts = alongX({0, 1, 2, 50, 100, 101, 102});
    const AnimationTrack snapAndBack = aboutZ({0, 10, 20, 160, 30, 40});
    // Two fast steps side by side, five times the steps around them (a
    // bounce, a turn past its peak): motion, not cuts.
    const AnimationTrack flick = alongX({0, 1, 2, 7, 12, 13, 14});
    struct Row {
        const char* what;
        const AnimationTrack* track;
        int32_t frame;
        float phase;
        float x;        // expected position x
        float degrees;  // expected turn about z
    };
    const Row rows[] = {
        {"between frames", &moving, 1, 0.5f, 1.5f, 0},
        {"phase 0 is the frame itself", &moving, 2, 0.0f, 2.0f, 0},
        {"a teleport is held", &moving, 3, 0.5f, 3.0f, 0},
        {"after the teleport, smooth again", &moving, 4, 0.25f, 53.25f, 0},
        {"last sample: nothing to go to", &moving, 6, 0.5f, 55.0f, 0},
        {"past the end holds the last sample", &moving, 9, 0.5f, 55.0f, 0},
        {"a negative frame is frame 0", &moving, -3, 0.5f, 0.0f, 0},
        {"starting from rest", &starting, 1, 0.5f, 5.0f, 0},
        {"turning", &turning, 0, 0.5f, 0.0f, 5},
        {"a snap round is held", &turning, 2, 0.5f, 0.0f, 20},
        {"before an excursion, smooth", &excursion, 1, 0.5f, 1.5f, 0},
        {"an excursion's step out is held", &excursion, 2, 0.5f, 2.0f, 0},
        {"an excursion's step back is held", &excursion, 3, 0.5f, 500.0f, 0},
        {"after an excursion, smooth", &excursion, 4, 0.5f, 3.5f, 0},
        {"the first of two cuts is held", &twoCuts, 2, 0.5f, 2.0f, 0},
        {"the second of two cuts is held", &twoCuts, 3, 0.5f, 50.0f, 0},
        {"after two cuts, smooth", &twoCuts, 4, 0.5f, 100.5f, 0},
        {"a one-frame snap round and back is held", &snapAndBack, 2, 0.5f, 0.0f, 20},
        {"and held on the way back", &snapAndBack, 3, 0.5f, 0.0f, 160},
        {"a two-step flick is blended", &flick, 2, 0.5f, 4.5f, 0},
        {"both of its steps", &flick, 3, 0.5f, 9.5f, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TransformSample got = trackPoseAt(*r.track, r.frame, r.phase);
        EXPECT_NEAR(got.position[0], r.x, 1e-4f);
        expectSameRotation(got, pose(0, 0, 0, 0, 0, 1, r.degrees));
    }
    EXPECT_TRUE(isTrackCut(moving, 3));
    EXPECT_FALSE(isTrackCut(moving, 2));
    EXPECT_FALSE(isTrackCut(starting, 1));
    EXPECT_TRUE(isTrackCut(turning, 2));
}

TEST(PoseBlend, SceneIsPosedAsBakedAtPhaseZero) {
    auto scene = test::cubeScene();
    TransformSample* node = &scene->objects[0].transform;
    AnimationTrack t = trackOf({pose(0, 0, 0, 0, 0, 1, 0), pose(4, 0, 0, 0, 0, 1, 0),
                                pose(8, 0, 0, 0, 0, 1, 0)});
    t.node = node;
    AnimationTrack empty;
    empty.node = &scene->cameras[0].transform;
    const TransformSample cameraBefore = scene->cameras[0].transform;
    scene->tracks = {t, empty};
    applyAnimationBlended(*scene, 1, 0.0f);
    EXPECT_EQ(node->position[0], 4.0f);
    applyAnimationBlended(*scene, 1, 0.75f);
    EXPECT_FLOAT_EQ(node->position[0], 7.0f);
    applyAnimationBlended(*scene, 5, 0.5f);  // past the end: the last sample
    EXPECT_EQ(node->position[0], 8.0f);
    // A track without samples leaves its node alone.
    EXPECT_EQ(scene->cameras[0].transform.position[1], cameraBefore.position[1]);
}

// A camera at `at` aimed at `target` the way the scene files bake it: its
// own -y towards the target, +z up.
TransformSample aimedCamera(const float at[3], const float target[3]) {
    float f[3] = {target[0] - at[0], target[1] - at[1], target[2] - at[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& c : f) c /= fl;
    float x[3] = {f[1], -f[0], 0};
    const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    x[0] /= xl, x[1] /= xl;
    const float y[3] = {-f[0], -f[1], -f[2]};
    const float z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const float m[3][3] = {{x[0], x[1], x[2]}, {y[0], y[1], y[2]}, {z[0], z[1], z[2]}};
    // The quaternion of the rotation whose rows are the camera's axes, in
    // the D3DX layout (m12 = 2(xy + zw) ...), by the largest component.
    float q[4];
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q[3] = 0.25f * s, q[0] = (m[1][2] - m[2][1]) / s, q[1] = (m[2][0] - m[0][2]) / s,
        q[2] = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
        q[3] = (m[1][2] - m[2][1]) / s, q[0] = 0.25f * s, q[1] = (m[0][1] + m[1][0]) / s,
        q[2] = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
        q[3] = (m[2][0] - m[0][2]) / s, q[0] = (m[0][1] + m[1][0]) / s, q[1] = 0.25f * s,
        q[2] = (m[1][2] + m[2][1]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
        q[3] = (m[0][1] - m[1][0]) / s, q[0] = (m[0][2] + m[2][0]) / s,
        q[1] = (m[1][2] + m[2][1]) / s, q[2] = 0.25f * s;
    }
    TransformSample p;
    for (int i = 0; i < 3; ++i) p.position[i] = at[i];
    for (int i = 0; i < 4; ++i) p.rotation[i] = q[i];
    return p;
}

TEST(PoseBlend, CameraTargetStaysCentredBetweenFrames) {
    // A camera passing a target at 12 units a frame, 100 units away (a fast
    // pan, 7 degrees a frame), and the target moving too: at every quarter
    // frame the interpolated target lies on the interpolated view's axis.
    std::vector<TransformSample> cameraSamples, targetSamples;
    for (int f = 0; f < 6; ++f) {
        const float at[3] = {-30.0f + 12.0f * f, -100.0f, 5.0f};
        const float target[3] = {2.0f * f, 0.0f, 1.0f * f};
        cameraSamples.push_back(aimedCamera(at, target));
        TransformSample t;
        for (int i = 0; i < 3; ++i) t.position[i] = target[i];
        targetSamples.push_back(t);
    }
    const AnimationTrack camera = trackOf(cameraSamples), target = trackOf(targetSamples);
    for (int32_t frame = 0; frame < 5; ++frame)
        for (float phase : {0.0f, 0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(frame + phase);
            const TransformSample c = trackPoseAt(camera, frame, phase);
            const TransformSample t = trackPoseAt(target, frame, phase);
            D3DXMATRIX view;
            cameraViewMatrix(&view, c, false);
            D3DXVECTOR4 in{t.position[0], t.position[1], t.position[2], 1.0f}, out;
            D3DXVec4Transform(&out, &in, &view);
            // Within half a pixel of a 60 degree view on 480 lines.
            EXPECT_LT(std::hypot(out.x, out.y) / -out.z, 0.0625f * kDegrees);
            EXPECT_LT(out.z, 0.0f);
        }
}

}  // namespace
}  // namespace orv
