// "hall.sol": a large closed hall with no sky box behind it. Two arcades of
// marble columns carry arched walls under a coffered ceiling; four lamps
// hang on chains over the tiled nave and throw pools of light on the floor.
// The lamps' bulbs carry the flare markers FLARE01 to FLARE04 and sway a
// little. Walls, floor and ceiling overlap at every edge, so the room is
// closed from any camera inside it. Cameras: 0 a high sweep, 1 a dolly
// between the columns, 2 a slow turn from the middle of the nave.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 375;
constexpr float kHalfX = 900, kHalfZ = 1400, kHeight = 820;
constexpr float kColumnX = 450, kColumnTop = 470, kBay = 500;
}  // namespace

BakedScene buildHall(TextureSink&) {
    SceneBuilder sb("hall.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tTiles = sb.texture("tiles.jpg");
    int tMarble = sb.texture("marble.jpg");
    int tPlaster = sb.texture("plaster.jpg");
    int tWood = sb.texture("wood.jpg");
    int tMetal = sb.texture("metal.jpg");
    int tChromeWarm = sb.texture("chromewarm.jpg");
    int tDetail = sb.texture("detail.jpg");
    int tConcrete = sb.texture("concrete.jpg");

    MaterialDesc floor = textured(tTiles, {0.95f, 0.92f, 0.86f}, 0.12f);
    floor.detailMap = tDetail;
    floor.detailAmount = 0.25f;
    int mFloor = sb.material(floor);
    int mMarble = sb.material(textured(tMarble, {0.95f, 0.93f, 0.9f}, 0.16f));
    int mPlaster = sb.material(textured(tPlaster, {0.9f, 0.84f, 0.74f}, 0.2f));
    int mWood = sb.material(textured(tWood, {0.8f, 0.65f, 0.5f}, 0.14f));
    int mCeiling = sb.material(textured(tConcrete, {0.7f, 0.65f, 0.6f}, 0.25f));
    int mBrass = sb.material(reflective(tChromeWarm, 0.55f, {0.75f, 0.55f, 0.25f}, tMetal));
    MaterialDesc bulb = matte({1, 0.95f, 0.8f}, 0);
    bulb.ambient = {1, 0.93f, 0.75f};
    int mBulb = sb.material(bulb);
    MaterialDesc shadeIn = matte({1, 0.85f, 0.6f}, 0);
    shadeIn.ambient = {0.9f, 0.7f, 0.45f};
    shadeIn.twoSided = true;
    int mShadeInside = sb.material(shadeIn);

    // Floor: divided finely so the lamp pools are round.
    int oFloor = sb.object("Floor", box({2 * kHalfX + 200, 40, 2 * kHalfZ + 200}, mFloor, 0, 1, 36, 200));
    sb.place(oFloor, {0, -20, 0});
    // Walls and ceiling overlap the floor and each other: no cracks.
    Mesh shell;
    for (int s = -1; s <= 1; s += 2) {
        append(shell, box({100, kHeight + 140, 2 * kHalfZ + 200}, mPlaster, 0, 1, 16, 300), {{s * (kHalfX + 50), kHeight / 2, 0}, {}, {1, 1, 1}});
        append(shell, box({2 * kHalfX + 200, kHeight + 140, 100}, mPlaster, 0, 1, 12, 300), {{0, kHeight / 2, s * (kHalfZ + 50)}, {}, {1, 1, 1}});
        // Wood panelling along the lower walls.
        append(shell, box({16, 160, 2 * kHalfZ}, mWood, 3, 1, 8, 200), {{s * (kHalfX - 8), 80, 0}, {}, {1, 1, 1}});
        append(shell, box({2 * kHalfX, 160, 16}, mWood, 3, 1, 8, 200), {{0, 80, s * (kHalfZ - 8)}, {}, {1, 1, 1}});
    }
    int oShell = sb.object("Walls", shell);
    sb.place(oShell, {});
    // Ceiling with beams across.
    // (Beams are an object of their own: each object's first material
    // group must span all of it, or the engine drops it with that group.)
    int oCeiling = sb.object("Ceiling", box({2 * kHalfX + 200, 60, 2 * kHalfZ + 200}, mCeiling, 0, 1, 10, 300));
    sb.place(oCeiling, {0, kHeight + 30, 0});
    Mesh beams;
    for (int k = -5; k <= 5; ++k) append(beams, box({2 * kHalfX, 50, 40}, mWood, 4, 1, 4, 200), {{0, -50, k * 250.0f}, {}, {1, 1, 1}});
    int oBeams = sb.object("Beams", beams);
    sb.place(oBeams, {0, kHeight + 30, 0});

    // Columns: base, fluted-looking shaft (many sides), capital.
    std::vector<Vec2> prof = {{0, 0}, {62, 0}, {62, 22}, {54, 28}, {48, 34}, {42, 40}, {38, 430},
                              {44, 440}, {52, 452}, {60, 462}, {60, kColumnTop}, {0, kColumnTop}};
    Mesh column = lathe(prof, 20, mMarble, {1, 2, 5, 6, 9, 10});
    Mesh columns, arcades;
    for (int s = -1; s <= 1; s += 2)
        for (int k = -2; k <= 2; ++k) append(columns, column, {{s * kColumnX, 0, k * kBay}, {}, {1, 1, 1}});
    int oColumns = sb.object("Columns", columns);
    sb.place(oColumns, {});
    // Arched walls over the columns: one bay outline per gap, extruded.
    std::vector<Vec2> bayOutline;
    float R = kBay / 2 - 60, H = kHeight + 20 - kColumnTop;
    bayOutline.push_back({-kBay / 2, 0});
    for (int i = 0; i <= 16; ++i) {
        float a = kPi - kPi * i / 16;
        bayOutline.push_back({R * std::cos(a), R * std::sin(a)});
    }
    bayOutline.push_back({kBay / 2, 0});
    bayOutline.push_back({kBay / 2, H});
    bayOutline.push_back({-kBay / 2, H});
    Mesh bay = extrude(bayOutline, 70, mPlaster, 30, 200);
    for (int s = -1; s <= 1; s += 2) {
        for (int k = -2; k < 2; ++k)
            append(arcades, bay, {{s * kColumnX, kColumnTop, (k + 0.5f) * kBay}, rotY(90), {1, 1, 1}});
        // Solid wall from the end columns to the end walls.
        for (int e = -1; e <= 1; e += 2)
            append(arcades, box({70, H + 10, kHalfZ - 2 * kBay + 40}, mPlaster, 0, 1, 2, 200),
                   {{s * kColumnX, kColumnTop + H / 2 - 5, e * (2 * kBay + (kHalfZ - 2 * kBay) / 2 - 10)}, {}, {1, 1, 1}});
    }
    int oArcades = sb.object("Arcades", arcades);
    sb.place(oArcades, {});

    // Lamps: a long chain from the ceiling, a small brass shade and a
    // glowing bulb, each swaying. Shade and bulb are small beside the flare
    // drawn on the bulb (30 units across), so the flare reads as the
    // bulb's glare rather than a dot on a big lamp. The bulb is an object of
    // its own (it hangs below the shade's box).
    constexpr float kDrop = 470;  // ceiling to the bulb's centre
    for (int i = 0; i < 4; ++i) {
        float z = -750 + i * 500.0f;
        Mesh lamp;
        std::vector<Vec3> chain;
        for (int k = 0; k <= 10; ++k) chain.push_back({0, -k * (kDrop - 30) / 10, 0});
        append(lamp, tube(chain, 1.6f, 6, mBrass));
        std::vector<Vec2> shade = {{0, -kDrop + 6}, {26, -kDrop + 6}, {24, -kDrop + 11}, {15, -kDrop + 24},
                                   {6, -kDrop + 33}, {3, -kDrop + 37}, {0, -kDrop + 39}};
        append(lamp, lathe(shade, 24, mBrass, {1, 2}));
        std::vector<Vec2> inside = {{0, -kDrop + 8}, {23, -kDrop + 8}, {14, -kDrop + 23}, {5, -kDrop + 32}, {0, -kDrop + 33}};
        Mesh inner = lathe(inside, 24, mShadeInside, {1});
        flipInsideOut(inner);
        append(lamp, inner);
        int oLamp = sb.object("Lamp0" + std::to_string(i + 1), lamp, -1, false);
        float phase = i * 1.7f;
        sb.animate(oLamp, [=](int f) {
            float sway = 2.2f * std::sin(f * 0.05f + phase);
            return Pose{{0, kHeight, z}, normalize(rotZ(sway) * rotX(0.8f * std::cos(f * 0.043f + phase)))};
        });
        int oBulb = sb.object("Bulb0" + std::to_string(i + 1), sphere(7, 12, 8, mBulb), oLamp);
        sb.place(oBulb, {0, -kDrop, 0});
        int flare = sb.marker("FLARE0" + std::to_string(i + 1), oLamp);
        // Just below the bulb: a flare inside it would be hidden by its depth.
        sb.place(flare, {0, -kDrop - 10, 0});
        int pool = sb.marker("Pool0" + std::to_string(i + 1), oLamp);
        sb.place(pool, {0, -kHeight, 0});
        int light = sb.light("LampLight0" + std::to_string(i + 1), {LightKind::Spot, {1, 0.88f, 0.65f}, 1.2f, 45, 95}, pool, flare);
        sb.place(light, {});
    }
    int tFill = sb.marker("Fill.Target");
    int lFill = sb.light("Fill", {LightKind::Directional, {0.5f, 0.55f, 0.7f}, 0.25f}, tFill);
    sb.place(lFill, {600, 800, 900});
    // Light thrown back up from the lit floor onto the ceiling and walls.
    int tBounce = sb.marker("Bounce.Target");
    sb.place(tBounce, {0, 800, 0});
    int lBounce = sb.light("Bounce", {LightKind::Directional, {0.9f, 0.7f, 0.5f}, 0.3f}, tBounce);
    sb.place(lBounce, {200, 0, -300});

    // Camera 0: a sweep down the nave from high over the floor to below
    // the lamps, ending on the bulbs (their flares) against the far wall.
    int t0 = sb.marker("Camera01.Target");
    KeyTrack<Vec3> p0{{0, {-300, 640, 1320}}, {180, {-240, 300, 620}}, {363, {200, 210, -280}}};
    KeyTrack<Vec3> l0{{0, {60, 160, 200}}, {180, {80, 320, -400}}, {363, {-60, 380, -1300}}};
    int c0 = sb.camera("Camera01", {70, 2, 8000}, t0);
    sb.animate(c0, [=](int f) { return Pose{p0.at(static_cast<float>(f)), {}}; });
    sb.animate(t0, [=](int f) { return Pose{l0.at(static_cast<float>(f)), {}}; });
    // Camera 1: a dolly down the side aisle, between columns and wall.
    int t1 = sb.marker("Camera02.Target");
    int c1 = sb.camera("Camera02", {60, 2, 8000}, t1);
    sb.animate(c1, [](int f) { return Pose{{680, 170, 1250 - f * 5.0f}, {}}; });
    sb.animate(t1, [](int f) { return Pose{{0, 260, 700 - f * 5.0f}, {}}; });
    // Camera 2: a slow turn from the middle of the nave, looking up at the lamps.
    int t2 = sb.marker("Camera03.Target");
    int c2 = sb.camera("Camera03", {66, 2, 8000}, t2);
    sb.place(c2, {-120, 165, 900});
    sb.animate(t2, [](int f) {
        float a = 10 + 120 * smoothstep(f / 374.0f);
        return Pose{orbit({-120, 165, 900}, 600, a, 160 + 90 * std::sin(f * 0.015f)), {}};
    });
    return sb.bake();
}

}  // namespace orv::scenegen
