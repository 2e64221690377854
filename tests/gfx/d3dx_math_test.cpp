// The D3DX math against the numbers the drawing code relies on: the scene
// camera's projection, rotations and quaternions, vector normalisation,
// plane transforms and the culling frustum's side planes.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/d3dx.h"

namespace orv {
namespace {

constexpr float kTolerance = 1e-5f;

void expectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = kTolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

void expectPlaneNear(const D3DXPLANE& p, float a, float b, float c, float d) {
    EXPECT_NEAR(p.a, a, kTolerance);
    EXPECT_NEAR(p.b, b, kTolerance);
    EXPECT_NEAR(p.c, c, kTolerance);
    EXPECT_NEAR(p.d, d, 1e-4f);
}

TEST(D3DXMath, CameraProjectionOfFov90Near1Far1000) {
    // The scene camera passes the far clip negated, giving no far clipping.
    D3DXMATRIX p;
    const float angle = 90.0f * 0.0027777778f * (3.1415927f + 3.1415927f);
    ASSERT_EQ(D3DXMatrixPerspectiveFov(&p, angle, 0.8333333f, 1.0f, -1000.0f), &p);
    D3DXMATRIX expected{};
    expected.m[1][1] = 1.0f;
    expected.m[0][0] = 0.8333333f;
    expected.m[2][2] = -1000.0f / 1001.0f;
    expected.m[2][3] = -1.0f;
    expected.m[3][2] = -1000.0f / 1001.0f;
    expectMatrixNear(p, expected);

    // Depth z/w: 0 at the near distance, (f - n) / (f + n) at the far clip,
    // still below 1 ten times farther.
    struct DepthCase {
        float distance, depth;
    };
    for (const DepthCase& c : {DepthCase{1.0f, 0.0f}, DepthCase{1000.0f, 999.0f / 1001.0f},
                               DepthCase{10000.0f, (1000.0f - 1000.0f / 10000.0f) / 1001.0f}}) {
        const D3DXVECTOR4 point{0, 0, -c.distance, 1};
        D3DXVECTOR4 clip;
        D3DXVec4Transform(&clip, &point, &p);
        EXPECT_NEAR(clip.z / clip.w, c.depth, 1e-5f) << c.distance;
        EXPECT_LT(clip.z / clip.w, 1.0f);
    }
}

TEST(D3DXMath, RotationsMatchTheirQuaternions) {
    // About x the rows are (1,0,0), (0,c,s), (0,-s,c); the quaternion of the
    // same turn gives the same matrix, for each axis.
    const float angle = 0.7f, c = std::cos(angle), s = std::sin(angle);
    D3DXMATRIX rx;
    D3DXMatrixRotationX(&rx, angle);
    D3DXMATRIX expected;
    D3DXMatrixIdentity(&expected);
    expected.m[1][1] = c, expected.m[1][2] = s, expected.m[2][1] = -s, expected.m[2][2] = c;
    expectMatrixNear(rx, expected);

    D3DXMATRIX (*const rotations[3])(D3DXMATRIX*, float) = {
        [](D3DXMATRIX* m, float a) { return *D3DXMatrixRotationX(m, a); },
        [](D3DXMATRIX* m, float a) { return *D3DXMatrixRotationY(m, a); },
        [](D3DXMATRIX* m, float a) { return *D3DXMatrixRotationZ(m, a); }};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        D3DXQUATERNION q{0, 0, 0, std::cos(angle / 2)};
        (&q.x)[axis] = std::sin(angle / 2);
        D3DXMATRIX fromQuaternion, fromAngle;
        D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
        rotations[axis](&fromAngle, angle);
        expectMatrixNear(fromQuaternion, fromAngle);
    }

    // Row vectors: (x, y) about z becomes (x cos - y sin, x sin + y cos).
    D3DXMATRIX rz;
    D3DXMatrixRotationZ(&rz, angle);
    const D3DXVECTOR4 v{2, 3, 0, 1};
    D3DXVECTOR4 r;
    D3DXVec4Transform(&r, &v, &rz);
    EXPECT_NEAR(r.x, 2 * c - 3 * s, kTolerance);
    EXPECT_NEAR(r.y, 2 * s + 3 * c, kTolerance);
}

TEST(D3DXMath, ProductAppliesTheFirstMatrixFirstAndInverseUndoesIt) {
    D3DXMATRIX rotate, move, both, inverse, product, identity;
    D3DXMatrixRotationY(&rotate, 1.1f);
    D3DXMatrixTranslation(&move, 5, -2, 7);
    D3DXMatrixMultiply(&both, &rotate, &move);
    const D3DXVECTOR4 point{1, 0, 0, 1};
    D3DXVECTOR4 out;
    D3DXVec4Transform(&out, &point, &both);
    EXPECT_NEAR(out.x, std::cos(1.1f) + 5, kTolerance);
    EXPECT_NEAR(out.y, -2, kTolerance);
    EXPECT_NEAR(out.z, -std::sin(1.1f) + 7, kTolerance);

    ASSERT_EQ(D3DXMatrixInverse(&inverse, nullptr, &both), &inverse);
    D3DXMatrixMultiply(&product, &both, &inverse);
    expectMatrixNear(product, *D3DXMatrixIdentity(&identity));
    // In place (out aliasing an input) gives the same.
    D3DXMATRIX aliased = both;
    D3DXMatrixMultiply(&aliased, &aliased, &inverse);
    expectMatrixNear(aliased, identity);

    D3DXMATRIX singular{}, untouched = move;
    float determinant = 1;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &singular), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    expectMatrixNear(untouched, move);

    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &move);
    EXPECT_EQ(transposed.m[0][3], 5.0f);
    EXPECT_EQ(transposed.m[3][0], 0.0f);
}

TEST(D3DXMath, NormalisationLeavesTinyVectorsAtZero) {
    struct Case {
        D3DXVECTOR3 in;
        float x, y, z;
    };
    const Case cases[] = {{{{3, 0, 4}}, 0.6f, 0, 0.8f},
                          {{{0, 0, 0}}, 0, 0, 0},
                          {{{1e-6f, 0, 0}}, 0, 0, 0},  // squared length 1e-12
                          {{{1e-4f, 0, 0}}, 1, 0, 0}};
    for (const Case& c : cases) {
        D3DXVECTOR3 out;
        D3DXVec3Normalize(&out, &c.in);
        EXPECT_NEAR(out.x, c.x, kTolerance);
        EXPECT_NEAR(out.y, c.y, kTolerance);
        EXPECT_NEAR(out.z, c.z, kTolerance);
        EXPECT_FALSE(std::isnan(out.x));
    }
    // A light without a target: (0,-1,0,1) through its identity rotation,
    // normalised over four components, points along -y with length 1/sqrt 2.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR4 down{0, -1, 0, 1};
    D3DXVECTOR4 d;
    D3DXVec4Normalize(&d, D3DXVec4Transform(&d, &down, &identity));
    EXPECT_NEAR(d.y, -std::sqrt(0.5f), kTolerance);
    EXPECT_NEAR(d.w, std::sqrt(0.5f), kTolerance);
    const D3DXVECTOR4 zero{0, 0, 0, 0};
    D3DXVec4Normalize(&d, &zero);
    EXPECT_EQ(d.x + d.y + d.z + d.w, 0.0f);
}

TEST(D3DXMath, PlanesFromPointNormalAndThroughMatrices) {
    D3DXPLANE p;
    const D3DXVECTOR3 point{{0, 0, -1}}, normal{{0, 0, 1}};
    expectPlaneNear(*D3DXPlaneFromPointNormal(&p, &point, &normal), 0, 0, 1, 1);

    struct Case {
        const char* name;
        D3DXPLANE plane;
        D3DXMATRIX matrix;
        float a, b, c, d;
    };
    D3DXMATRIX move, turn, identity;
    D3DXMatrixTranslation(&move, 0, 0, 5);
    D3DXMatrixRotationX(&turn, 3.1415927f / 2);
    D3DXMatrixIdentity(&identity);
    const Case cases[] = {
        {"moved along its normal", {0, 0, 1, 0}, move, 0, 0, 1, -5},
        {"turned about x", {0, 0, 1, -2}, turn, 0, -1, 0, -2},
        {"unnormalised first", {0, 0, 2, -4}, identity, 0, 0, 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXPLANE out;
        expectPlaneNear(*D3DXPlaneTransform(&out, &c.plane, &c.matrix), c.a, c.b, c.c, c.d);
    }
}

TEST(D3DXMath, FrustumSidePlanesForSixtyDegrees) {
    // The culling frustum turns the plane (0,0,1,0) about x by +-(pi/2 - h)
    // and about y by +-(pi/2 - 1.2h): for a 60 degree field of view the top
    // and bottom planes lie 30 degrees off the view axis, the sides 36.
    const float h = 60.0f * 3.1415927f / 180.0f * 0.5f;
    const float halfPi = 3.1415927f / 2;
    const D3DXPLANE base{0, 0, 1, 0};
    struct Case {
        const char* name;
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
        float angle, a, b, c;
    };
    const Case cases[] = {
        {"bottom", D3DXMatrixRotationX, halfPi - h, 0, -std::cos(h), std::sin(h)},
        {"top", D3DXMatrixRotationX, h - halfPi, 0, std::cos(h), std::sin(h)},
        {"right", D3DXMatrixRotationY, halfPi - 1.2f * h, std::cos(1.2f * h), 0, std::sin(1.2f * h)},
        {"left", D3DXMatrixRotationY, 1.2f * h - halfPi, -std::cos(1.2f * h), 0, std::sin(1.2f * h)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m;
        D3DXPLANE out;
        D3DXPlaneTransform(&out, &base, c.rotate(&m, c.angle));
        expectPlaneNear(out, c.a, c.b, c.c, 0);
        // Angle between the plane and the view axis (0, 0, -1).
        const float degrees = std::asin(std::fabs(out.c)) * 180.0f / 3.1415927f;
        EXPECT_NEAR(degrees, c.a == 0 ? 30.0f : 36.0f, 1e-3f);
    }
}

}  // namespace
}  // namespace orv
