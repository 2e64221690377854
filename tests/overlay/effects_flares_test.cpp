// Flares: the billboard's tint and its square (parallel to the picture
// plane, turned by the angle, side 2 x size), the flare nodes found by name,
// and which group a frame draws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects_fixtures.h"
#include "gfx/d3dx.h"
#include "gfx/recording_device.h"
#include "gfx/renderer.h"
#include "overlay/flare_nodes.h"
#include "render/flares.h"
#include "scene/scene.h"

namespace orv {
namespace {

TEST(Flares, TintScalesColourByOpacity) {
    struct Case {
        float opacity;
        uint32_t colour;
        uint32_t tint;
    };
    // The expected values fit alpha = opacity * 255 cut to a whole number, and each channel times
    // alpha, divided by 256 and cut. Opacity 0.5 gives alpha 127 (0x7F), and 255 * 127 / 256 gives
    // 126 (0x7E). That is why full white at full opacity ends at 0xFE. A NaN opacity must give
    // zero.
    const Case cases[] = {
        {1.0f, 0xFFFFFF, 0xFFFEFEFE},
        {0.5f, 0xFFFFFF, 0x7F7E7E7E},
        {0.0f, 0xFFFFFF, 0x00000000},
        {1.0f, 0x804020, 0xFF7F3F1F},
        {1.0f, 0xAA123456, 0xFF113355},  // the top byte of the colour is ignored
        {NAN, 0xFFFFFF, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        EXPECT_EQ(billboardTint(c.opacity, c.colour), c.tint);
    }
}

// For any view and angle, each corner seen from the camera is the centre
// plus the corner's offset turned by the angle, with no depth change.
TEST(Flares, SquareFacesTheCameraTurnedByTheAngle) {
    D3DXMATRIX translate, turnY, turnX, tmp;
    D3DXMatrixTranslation(&translate, 5.0f, -3.0f, 10.0f);
    D3DXMatrixRotationY(&turnY, 0.7f);
    D3DXMatrixRotationX(&turnX, -0.3f);
    D3DXMATRIX views[3];
    // D3DX multiplies row vectors, so the left matrix acts first: the second view moves and then
    // turns about Y, the third moves, turns about Y and then about X.
    views[0] = translate;
    D3DXMatrixMultiply(&views[1], &translate, &turnY);
    D3DXMatrixMultiply(&tmp, &turnY, &turnX);
    D3DXMatrixMultiply(&views[2], &translate, &tmp);

    const float centre[3] = {1.0f, 2.0f, 3.0f};
    const float size = 2.0f;
    // Corners in fan order, in units of size, before the turn: corner 0 is at (+size, +size) and
    // carries texture coordinate (0, 0).
    const float offsets[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const D3DXMATRIX& view : views) {
        for (float angle : {0.0f, std::numbers::pi_v<float> / 2, 1.0f}) {
            test::QuietDevice device;
            // drawFlare reads the view back from the device, so it is placed there directly.
            device.transforms[D3DTRANSFORMSTATE_VIEW] = view;
            Renderer renderer;
            renderer.device = &device;
            drawFlare(&renderer, centre, nullptr, size, angle, 1.0f);
            ASSERT_EQ(device.drawCalls, 1);
            EXPECT_EQ(device.lastType, D3DPT_TRIANGLEFAN);
            EXPECT_EQ(device.lastFvf, D3DFVF_LVERTEX);
            EXPECT_EQ(device.lastCount, 4u);
            const float c = std::cos(angle), s = std::sin(angle);
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                const D3DLVERTEX v = device.litVertex(i);
                // With w = 0 the view's translation drops out, which is right for the difference
                // of two points; only the rotation is applied.
                const D3DXVECTOR4 d{v.x - centre[0], v.y - centre[1], v.z - centre[2], 0.0f};
                D3DXVECTOR4 seen;
                D3DXVec4Transform(&seen, &d, &view);
                const float ox = offsets[i][0] * size, oy = offsets[i][1] * size;
                // At a quarter turn with size 2, corner 0 moves from (2, 2) to (-2, 2).
                EXPECT_NEAR(seen.x, ox * c - oy * s, 1e-4);
                EXPECT_NEAR(seen.y, ox * s + oy * c, 1e-4);
                EXPECT_NEAR(seen.z, 0.0f, 1e-4);
                EXPECT_EQ(v.color, 0xFFFEFEFEu);
                EXPECT_EQ(v.specular, 1u);
                EXPECT_EQ(v.tu, uv[i][0]);
                EXPECT_EQ(v.tv, uv[i][1]);
            }
        }
    }
}

TEST(Flares, CallLogSetsAndRestoresItsStates) {
    RecordingDevice device;
    IDirectDrawSurface7* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(8, 8, D3DX_SF_R8G8B8, 1, &texture), D3D_OK);
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0.0f, 0.0f, -50.0f);
    device.SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    // Drops the creation and the view setup, so the log below holds only the calls made by
    // drawFlare.
    device.clearLog();
    Renderer renderer;
    renderer.device = &device;
    const float centre[3] = {10.0f, 20.0f, 30.0f};
    drawFlare(&renderer, centre, texture, 25.0f, 0.0f, 0.5f);
    // Corner 0 is the centre plus 25 on x and y, (35, 45), and corner 2 is (-15, -5); the view's
    // shift of -50 must not move them. States 137 and 22 return to the fixed values 1 and 3: no
    // read of the earlier values appears in the log, so a caller that had set something else would
    // lose it.
    EXPECT_EQ(device.log(),
              "SetTransform(1, [1.0000 0.0000 0.0000 0.0000; 0.0000 1.0000 0.0000 0.0000; "
              "0.0000 0.0000 1.0000 0.0000; 0.0000 0.0000 0.0000 1.0000])\n"
              "GetTransform(2)\n"
              "SetTexture(0, tex#0)\n"
              "SetRenderState(137, 0)\n"
              "SetRenderState(22, 1)\n"
              "DrawPrimitive(6, 0x1E2, 4, 0) v=[(35.0000 45.0000 30.0000 #7F7E7E7E 0.0000 0.0000), "
              "(35.0000 -5.0000 30.0000 #7F7E7E7E 1.0000 0.0000), "
              "(-15.0000 -5.0000 30.0000 #7F7E7E7E 1.0000 1.0000), "
              "(-15.0000 45.0000 30.0000 #7F7E7E7E 0.0000 1.0000)]\n"
              "SetRenderState(137, 1)\n"
              "SetRenderState(22, 3)\n"
              "SetTexture(0, null)\n");
    texture->Release();
}

// Only the second call could reach the counting device. The other two have no renderer or a
// renderer with no device set, and must simply return.
TEST(Flares, NothingDrawnWithoutRendererOrCentre) {
    test::QuietDevice device;
    Renderer renderer;
    renderer.device = &device;
    const float centre[3] = {};
    drawFlare(nullptr, centre, nullptr, 1.0f, 0.0f, 1.0f);
    drawFlare(&renderer, nullptr, nullptr, 1.0f, 0.0f, 1.0f);
    Renderer empty;
    drawFlare(&empty, centre, nullptr, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(device.drawCalls, 0);
}

// The x position only tells the objects apart for a reader; the lookup tests compare addresses.
SceneObject namedObject(const char* name, float x) {
    SceneObject object;
    object.name = name;
    object.transform.position[0] = x;
    return object;
}

TEST(FlareNodes, FoundByNameIgnoringCaseInTheirScenes) {
    // The lookup returns pointers into the objects vectors. All objects must be added before it
    // runs, because a later push_back may move them.
    Scene hall, car;
    hall.objects.push_back(namedObject("flare03", 3));
    hall.objects.push_back(namedObject("FLARE01", 1));
    hall.objects.push_back(namedObject("Flare01", 99));  // a later duplicate is not taken
    hall.objects.push_back(namedObject("FLARE04 ", 4));  // not the same name
    car.objects.push_back(namedObject("FLAREDUMMY02", 2));
    car.objects.push_back(namedObject("flaredummy01", 1));
    car.objects.push_back(namedObject("FLARE02", 0));  // hall names are not looked up in car
    Scene* scenes[kFlareSceneCount] = {};
    // The lookup expects the hall scene in slot 2 and the car scene in slot 3.
    scenes[2] = &hall;
    scenes[3] = &car;

    const FlareNodes nodes = lookupFlareNodes(scenes);
    // The first match wins, so this is objects[1] and not the later "Flare01". The flare number
    // less one is the index: flare03 lands in hall[2], while the trailing space keeps "FLARE04 "
    // out of hall[3].
    EXPECT_EQ(nodes.hall[0], &hall.objects[1]);
    EXPECT_EQ(nodes.hall[1], nullptr);
    EXPECT_EQ(nodes.hall[2], &hall.objects[0]);
    EXPECT_EQ(nodes.hall[3], nullptr);
    EXPECT_EQ(nodes.car[0], &car.objects[1]);
    EXPECT_EQ(nodes.car[1], &car.objects[0]);
    EXPECT_EQ(nodes.car[2], nullptr);
    EXPECT_EQ(nodes.car[3], nullptr);

    // Missing scenes leave their nodes null.
    Scene* none[kFlareSceneCount] = {};
    const FlareNodes empty = lookupFlareNodes(none);
    for (int i = 0; i < kFlareNodesPerGroup; ++i) {
        EXPECT_EQ(empty.hall[i], nullptr);
        EXPECT_EQ(empty.car[i], nullptr);
    }
    // A null scene array is accepted as well and finds nothing.
    EXPECT_EQ(lookupFlareNodes(nullptr).car[0], nullptr);

    // The start-up step stores them in the effect context.
    test::resetEffectContext();
    findFlareNodes(scenes);
    EXPECT_EQ(effectContext().flareNodes.hall[2], &hall.objects[0]);
    EXPECT_EQ(effectContext().flareNodes.car[1], &car.objects[0]);
    // The context now points into hall and car, which are destroyed when this test ends, so it
    // must be cleared for later tests.
    test::resetEffectContext();
}

// Which group a frame draws: flares per frame, the picture used, the size
// (half the side, from corner 0 to corner 2 at angle 0 only), depth writes.
TEST(FlareNodes, FrameWindowsPickOneGroup) {
    SceneObject hallNodes[4], carNodes[4];
    FlareNodes nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.hall[i] = &hallNodes[i];
        nodes.car[i] = &carNodes[i];
    }
    // This also tells the groups apart by draw count: four draws mean the hall group, three the
    // car group.
    nodes.car[2] = nullptr;  // a node not found is skipped
    // Only the addresses of these two integers matter. They stand for two distinct pictures and
    // are never used as textures, which works because QuietDevice just stores the pointers.
    int pictureTags[2];
    IDirectDrawSurface7* pictures[2] = {reinterpret_cast<IDirectDrawSurface7*>(&pictureTags[0]),
                                        reinterpret_cast<IDirectDrawSurface7*>(&pictureTags[1])};
    struct Case {
        int32_t frame;
        int draws;
        int picture;  // flare picture of the last draw, -1 none
    };
    // Both sides of each boundary are tried: the hall group runs from frame 1240 to 1963 and the
    // car group from 1964 to 2514, both ends included.
    const Case cases[] = {
        {1239, 0, -1}, {1240, 4, 1}, {1963, 4, 1}, {1964, 3, 0}, {2514, 3, 0}, {2515, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        test::QuietDevice device;
        // QuietDevice starts with a zero view. With identity, the camera's axes are the world's,
        // so vertex positions can be compared directly.
        D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&device.transforms[D3DTRANSFORMSTATE_VIEW]));
        // A marker value: finding 1 afterwards proves that the call wrote the state, even for
        // frames that draw nothing.
        device.renderStates[D3DRENDERSTATE_ZWRITEENABLE] = 7;
        Renderer renderer;
        renderer.device = &device;
        drawSceneFlares(&renderer, nodes, pictures, c.frame * 40, c.frame);
        EXPECT_EQ(device.drawCalls, c.draws);
        EXPECT_EQ(device.renderStates[D3DRENDERSTATE_ZWRITEENABLE], 1u);
        if (c.draws == 0) continue;
        EXPECT_EQ(device.renderStates[D3DRENDERSTATE_SRCBLEND], D3DBLEND_SRCALPHA);
        EXPECT_EQ(device.renderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_ONE);
        EXPECT_EQ(device.lastDrawTexture, pictures[c.picture]);
        // The angle follows the time argument, at a rate that depends on the group. Frame 1240
        // passes 49600, which gives 49600 * 0.0025 = 124 radians.
        const float angle = static_cast<float>(c.frame * 40) * (c.picture == 0 ? 0.01f : 0.0025f);
        const float size = c.picture == 0 ? 25.0f : 15.0f;
        const D3DLVERTEX v0 = device.litVertex(0);
        // Corner 0 starts at (size, size) and is turned by the angle about the node, which is left
        // at its default position, taken here as the origin.
        EXPECT_NEAR(v0.x, size * (std::cos(angle) - std::sin(angle)), 1e-3);
        EXPECT_NEAR(v0.y, size * (std::sin(angle) + std::cos(angle)), 1e-3);
    }
}

}  // namespace
}  // namespace orv
