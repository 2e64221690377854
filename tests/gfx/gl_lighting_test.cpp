// Per-vertex lighting of the OpenGL device against Direct3D 7's formulas,
// evaluated here on the CPU: ambient = material ambient x (global ambient +
// light ambients), diffuse = material diffuse x light diffuse x max(0, N.L)
// x attenuation x spot factor, no specular, clamped to 0..1.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/d3dx.h"
#include "gl_test_fixture.h"

namespace orv::test {
namespace {

constexpr double kPi = 3.14159265358979;

struct Vec {
    double x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec v) {
    const double l = std::sqrt(dot(v, v));
    return l > 0 ? Vec{v.x / l, v.y / l, v.z / l} : Vec{0, 0, 0};
}

// Direct3D 7's lit colour of a vertex at p with normal n.
Rgb expectedColour(const std::vector<D3DLIGHT7>& lights, const D3DMATERIAL7& m, uint32_t ambient,
                   Vec p, Vec n) {
    double sum[3] = {((ambient >> 16) & 0xFF) / 255.0, ((ambient >> 8) & 0xFF) / 255.0,
                     (ambient & 0xFF) / 255.0};
    double diffuse[3] = {0, 0, 0};
    for (const D3DLIGHT7& l : lights) {
        Vec toLight;
        double attenuation = 1.0;
        const Vec direction = unit({l.dvDirection.x, l.dvDirection.y, l.dvDirection.z});
        if (l.dltType == D3DLIGHT_DIRECTIONAL) {
            toLight = {-direction.x, -direction.y, -direction.z};
        } else {
            const Vec d = sub({l.dvPosition.x, l.dvPosition.y, l.dvPosition.z}, p);
            const double distance = std::sqrt(dot(d, d));
            if (distance > l.dvRange) continue;
            toLight = unit(d);
            attenuation = 1.0 / (l.dvAttenuation0 + l.dvAttenuation1 * distance +
                                 l.dvAttenuation2 * distance * distance);
            if (l.dltType == D3DLIGHT_SPOT) {
                const double rho = -dot(toLight, direction);
                const double cosTheta = std::cos(l.dvTheta / 2), cosPhi = std::cos(l.dvPhi / 2);
                const double spot = rho > cosTheta ? 1.0
                                    : rho <= cosPhi
                                        ? 0.0
                                        : std::pow((rho - cosPhi) / (cosTheta - cosPhi), l.dvFalloff);
                attenuation *= spot;
            }
        }
        const double lambert = std::max(0.0, dot(n, toLight)) * attenuation;
        const D3DCOLORVALUE& c = l.dcvDiffuse;
        diffuse[0] += c.r * lambert, diffuse[1] += c.g * lambert, diffuse[2] += c.b * lambert;
        sum[0] += l.dcvAmbient.r * attenuation, sum[1] += l.dcvAmbient.g * attenuation,
            sum[2] += l.dcvAmbient.b * attenuation;
    }
    const double md[3] = {m.diffuse.r, m.diffuse.g, m.diffuse.b};
    const double ma[3] = {m.ambient.r, m.ambient.g, m.ambient.b};
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<int>(std::lround(255 * std::clamp(ma[i] * sum[i] + md[i] * diffuse[i], 0.0, 1.0)));
    return Rgb{out[0], out[1], out[2]};
}

D3DLIGHT7 light(uint32_t type, Vec position, Vec direction, float range, float a0, float a1,
                float thetaDegrees = 0, float phiDegrees = 0, float falloff = 1) {
    D3DLIGHT7 l{};
    l.dltType = type;
    l.dcvDiffuse = {0.8f, 0.6f, 0.4f, 1.0f};
    l.dcvSpecular = l.dcvDiffuse;
    l.dvPosition = {float(position.x), float(position.y), float(position.z)};
    l.dvDirection = {float(direction.x), float(direction.y), float(direction.z)};
    l.dvRange = range;
    l.dvFalloff = falloff;
    l.dvAttenuation0 = a0;
    l.dvAttenuation1 = a1;
    l.dvTheta = thetaDegrees * 0.017453292f;
    l.dvPhi = phiDegrees * 0.017453292f;
    return l;
}

// A spot light 3 units above the quad, pointing straight down, placed so
// the quad's centre is `angle` degrees off its axis.
D3DLIGHT7 spotAt(double angle, float falloff = 1) {
    return light(D3DLIGHT_SPOT, {3 * std::tan(angle * kPi / 180), 0, 3.5}, {0, 0, -1},
                 D3DLIGHT_RANGE_MAX, 1, 0, 30, 60, falloff);
}

struct Case {
    const char* name;
    std::vector<D3DLIGHT7> lights;
};

// A quad 0.004 wide at z 0.5, normal +z: tiny in the world, so every
// vertex is lit alike.
constexpr float kHalf = 0.002f;
const SceneVertex kTinyQuad[4] = {{-kHalf, kHalf, 0.5f, 0, 0, 1, 0, 0, 0, 0},
                                  {kHalf, kHalf, 0.5f, 0, 0, 1, 0, 0, 0, 0},
                                  {-kHalf, -kHalf, 0.5f, 0, 0, 1, 0, 0, 0, 0},
                                  {kHalf, -kHalf, 0.5f, 0, 0, 1, 0, 0, 0, 0}};

class LightingTest : public GlTest {
protected:
    // Identity world and projection and a view scaling x and y by 500, so a
    // quad a few thousandths wide in the world covers the screen's centre.
    void useMagnifyingView() {
        D3DXMATRIX identity, view;
        D3DXMatrixIdentity(&identity);
        D3DXMatrixIdentity(&view);
        view.m[0][0] = view.m[1][1] = 500.0f;
        device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &identity);
    }
};

TEST_F(LightingTest, LitQuadMatchesDirect3DFormulas) {
    const Case cases[] = {
        {"ambient only", {}},
        {"directional, head on", {light(D3DLIGHT_DIRECTIONAL, {}, {0, 0, -1}, D3DLIGHT_RANGE_MAX, 1, 0)}},
        {"directional, 45 degrees, unnormalised", {light(D3DLIGHT_DIRECTIONAL, {}, {1, 0, -1}, D3DLIGHT_RANGE_MAX, 1, 0)}},
        {"directional, from behind", {light(D3DLIGHT_DIRECTIONAL, {}, {0, 0, 1}, D3DLIGHT_RANGE_MAX, 1, 0)}},
        {"point, 1/(0.4 d)", {light(D3DLIGHT_POINT, {0, 0, 3.5}, {0, -1, 0}, 200, 0, 0.4f)}},
        {"point, beyond its range", {light(D3DLIGHT_POINT, {0, 0, 3.5}, {0, -1, 0}, 2.9f, 0, 0.4f)}},
        {"point, constant, oblique", {light(D3DLIGHT_POINT, {3, 0, 3.5}, {0, -1, 0}, D3DLIGHT_RANGE_MAX, 1, 0)}},
        {"spot, inside theta", {spotAt(10)}},
        {"spot, cone edge between theta and phi", {spotAt(22)}},
        {"spot, cone edge, fall-off exponent 2", {spotAt(22, 2)}},
        {"spot, outside phi", {spotAt(35)}},
        {"two lights saturate", {light(D3DLIGHT_DIRECTIONAL, {}, {0, 0, -1}, D3DLIGHT_RANGE_MAX, 1, 0),
                                 light(D3DLIGHT_POINT, {0, 0, 2.5}, {0, -1, 0}, D3DLIGHT_RANGE_MAX, 1, 0)}},
    };
    useMagnifyingView();
    D3DMATERIAL7 material{};
    material.diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
    material.ambient = {1.0f, 0.5f, 0.25f, 1.0f};
    material.specular = {1, 1, 1, 0};
    device->SetMaterial(&material);
    const uint32_t ambient = 0xFF404040;
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, ambient);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < D3DMAXLIGHTS; ++i) device->LightEnable(i, i < c.lights.size());
        for (uint32_t i = 0; i < c.lights.size(); ++i) device->SetLight(i, &c.lights[i]);
        clearAll();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_SCENEVERTEX, kTinyQuad, 4, 0), D3D_OK);
        readFrame();
        const Rgb e = expectedColour(c.lights, material, ambient, {0, 0, 0.5}, {0, 0, 1});
        EXPECT_RGB_NEAR(pixel(320, 240), e.r, e.g, e.b);
    }
}

// Normals go through the world matrix's inverse transpose and are not made
// unit again: a quad modelled facing +x, turned by the world to face the
// light, stays lit head-on whatever the world's rotation, and a scale along
// its normal divides the diffuse light by that scale (as Direct3D 7 does
// with normal renormalisation off), while scales across it change nothing.
TEST_F(LightingTest, NormalsFollowARotatedAndScaledWorld) {
    struct ScaleCase {
        float x, y, z;
    } scales[] = {{1, 1, 1}, {2, 2, 2}, {1, 3, 5}, {4, 1, 1}, {0.8f, 1, 1}};
    useMagnifyingView();
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    D3DMATERIAL7 material{};
    material.diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF000000);
    const std::vector<D3DLIGHT7> lights = {light(D3DLIGHT_DIRECTIONAL, {}, {0, 0, -1}, D3DLIGHT_RANGE_MAX, 1, 0)};
    device->SetLight(0, &lights[0]);
    for (uint32_t i = 0; i < D3DMAXLIGHTS; ++i) device->LightEnable(i, i == 0);
    const float s = 0.001f;  // in the model's y-z plane, normal +x
    const SceneVertex quad[4] = {{0, s, -s, 1, 0, 0, 0, 0, 0, 0}, {0, s, s, 1, 0, 0, 0, 0, 0, 0},
                                 {0, -s, -s, 1, 0, 0, 0, 0, 0, 0}, {0, -s, s, 1, 0, 0, 0, 0, 0, 0}};
    for (const ScaleCase& c : scales) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.z);
        // Scale, then a quarter turn about y (model +x to world +z), then
        // out to z = 0.5.
        D3DXMATRIX scale, turn, move, world;
        D3DXMatrixIdentity(&scale);
        scale.m[0][0] = c.x;
        scale.m[1][1] = c.y;
        scale.m[2][2] = c.z;
        D3DXMatrixRotationY(&turn, -1.5707964f);
        D3DXMatrixTranslation(&move, 0, 0, 0.5f);
        D3DXMatrixMultiply(&world, &scale, &turn);
        D3DXMatrixMultiply(&world, &world, &move);
        device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
        clearAll();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_SCENEVERTEX, quad, 4, 0), D3D_OK);
        readFrame();
        const Rgb e = expectedColour(lights, material, 0xFF000000, {0, 0, 0.5}, {0, 0, 1.0 / c.x});
        EXPECT_RGB_NEAR(pixel(320, 240), e.r, e.g, e.b);
    }
}

TEST_F(LightingTest, DisabledSlotsAndZeroDirectionAddNothing) {
    // A light set but switched off, and a directional light whose direction
    // is zero (a targeted light sitting on its target), leave ambient only.
    useMagnifyingView();
    D3DMATERIAL7 material{};
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF0B0B0B);
    const D3DLIGHT7 on = light(D3DLIGHT_DIRECTIONAL, {}, {0, 0, -1}, D3DLIGHT_RANGE_MAX, 1, 0);
    const D3DLIGHT7 zero = light(D3DLIGHT_DIRECTIONAL, {}, {0, 0, 0}, D3DLIGHT_RANGE_MAX, 1, 0);
    device->SetLight(0, &on);
    device->LightEnable(0, 0);
    device->SetLight(1, &zero);
    device->LightEnable(1, 1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_SCENEVERTEX, kTinyQuad, 4, 0);
    readFrame();
    EXPECT_RGB_NEAR(pixel(320, 240), 11, 11, 11);
}

}  // namespace
}  // namespace orv::test
