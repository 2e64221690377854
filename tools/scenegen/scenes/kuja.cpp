// "kuja.sol": a night alley. Brick on the left, plaster on the right, lit
// and dark windows, wet reflective asphalt with pools of lamp light, street
// lamps on brackets, drainpipes, bins and sagging wires overhead; a
// facade with lit windows closes the far end. One camera walks slowly
// through it, looking around. The scene ambient is white so that a
// material's ambient colour acts as its own glow (windows, lamp globes);
// everything else keeps a small ambient share for the night fill.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 590;
constexpr float kHalfWidth = 260;   // wall faces at x = ±260
constexpr float kWallHeight = 1300;
constexpr float kNear = 1100, kFar = -1700;  // alley runs along z
}  // namespace

BakedScene buildKuja(TextureSink&) {
    SceneBuilder sb("kuja.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tBrick = sb.texture("brick.jpg");
    int tPlaster = sb.texture("plaster.jpg");
    int tAsphalt = sb.texture("asphalt.jpg");
    int tConcrete = sb.texture("concrete.jpg");
    int tGlass = sb.texture("glass.jpg");
    int tWall = sb.texture("wallpaper.jpg");
    int tMetal = sb.texture("metal.jpg");
    int tRust = sb.texture("rust.pcx");
    int tChrome = sb.texture("chrome.jpg");

    int mBrick = sb.material(textured(tBrick, {0.9f, 0.8f, 0.75f}, 0.1f));
    int mPlaster = sb.material(textured(tPlaster, {0.85f, 0.85f, 0.9f}, 0.1f));
    MaterialDesc asphalt = textured(tAsphalt, {0.8f, 0.8f, 0.85f}, 0.1f);
    asphalt.reflectionMap = tChrome;  // ignored when a detail map is set; wet sheen
    asphalt.reflectionAmount = 0.22f;
    int mAsphalt = sb.material(asphalt);
    int mCurb = sb.material(textured(tConcrete, {0.7f, 0.7f, 0.72f}, 0.1f));
    MaterialDesc lit = textured(tWall, {1, 0.85f, 0.55f}, 0);
    lit.ambient = {1.0f, 0.82f, 0.5f};
    int mLitWindow = sb.material(lit);
    MaterialDesc litCool = textured(tWall, {0.7f, 0.85f, 1}, 0);
    litCool.ambient = {0.55f, 0.7f, 0.9f};
    int mLitCool = sb.material(litCool);
    int mDarkWindow = sb.material(reflective(tGlass, 0.7f, {0.05f, 0.06f, 0.08f}));
    int mFrame = sb.material(matte({0.25f, 0.22f, 0.2f}, 0.1f));
    int mMetal = sb.material(textured(tMetal, {0.6f, 0.62f, 0.65f}, 0.1f));
    int mRust = sb.material(textured(tRust, {0.9f, 0.8f, 0.7f}, 0.1f));
    int mBin = sb.material(matte({0.1f, 0.25f, 0.15f}, 0.1f));
    MaterialDesc globe = matte({1, 0.9f, 0.7f}, 0);
    globe.ambient = {1, 0.9f, 0.65f};
    int mGlobe = sb.material(globe);
    int mWire = sb.material(matte({0.03f, 0.03f, 0.03f}, 0.2f));
    MaterialDesc neon = matte({1, 0.2f, 0.5f}, 0);
    neon.ambient = {1, 0.25f, 0.6f};
    int mNeon = sb.material(neon);

    float len = kNear - kFar, midZ = (kNear + kFar) / 2;
    // Ground: the wet lane, finely divided so the lamp pools show.
    Mesh ground = heightField(2 * kHalfWidth - 80, len, 14, 70,
                              [](float x, float z) { return -3 + 2.5f * std::cos(x / 90) + 0.8f * noise1(z / 60); }, mAsphalt, 260);
    int oGround = sb.object("Asphalt", ground, -1, false);
    sb.place(oGround, {0, 0, midZ});
    // Kerbs and pavements on both sides.
    Mesh kerbs;
    for (int s = -1; s <= 1; s += 2) append(kerbs, box({60, 16, len}, mCurb, 3, 1, 20, 200), {{s * (kHalfWidth - 30.0f), 5, 0}, {}, {1, 1, 1}});
    int oKerbs = sb.object("Kerbs", kerbs);
    sb.place(oKerbs, {0, 0, midZ});

    // Walls: brick left (x < 0), plaster right, with window rows.
    auto wall = [&](int side, int mat, int seed) {
        // Split along the alley so the lamp light shows on the wall.
        Mesh w = box({100, kWallHeight, len}, mat, 0, 1, 28, 300);
        for (int floor = 0; floor < 4; ++floor)
            for (int k = 0; k < 9; ++k) {
                float z = -len / 2 + 180 + k * (len - 360) / 8;
                float y = -kWallHeight / 2 + 320 + floor * 240;
                float r = hash01(k + floor * 17, seed);
                if (floor == 0 && k % 3 == 1) continue;  // doors and blank wall at street level
                int glass = r < 0.4f ? mLitWindow : (r < 0.5f ? mLitCool : mDarkWindow);
                Vec3 at{side * -50.0f, y, z};
                append(w, box({10, 150, 100}, glass), {at + Vec3{side * -2.0f, 0, 0}, {}, {1, 1, 1}});
                append(w, box({16, 14, 120}, mFrame), {at + Vec3{side * -6.0f, -80, 0}, {}, {1, 1, 1}});
                append(w, box({14, 10, 112}, mFrame), {at + Vec3{side * -4.0f, 78, 0}, {}, {1, 1, 1}});
            }
        // A door at street level.
        append(w, box({12, 230, 120}, mRust, 2, 1), {{side * -52.0f, -kWallHeight / 2 + 115, -len / 2 + 180 + (len - 360) / 8}, {}, {1, 1, 1}});
        return w;
    };
    int oLeft = sb.object("BrickWall", wall(-1, mBrick, 1));
    sb.place(oLeft, {-kHalfWidth - 50, kWallHeight / 2, midZ});
    Mesh right = wall(1, mPlaster, 2);
    int oRight = sb.object("PlasterWall", right);
    sb.place(oRight, {kHalfWidth + 50, kWallHeight / 2, midZ});
    // Far facade across the end, with lit windows and a neon bar sign.
    Mesh facade = box({2 * kHalfWidth + 400, kWallHeight + 200, 100}, mPlaster, 0, 1, 6, 300);
    for (int floor = 0; floor < 5; ++floor)
        for (int k = 0; k < 4; ++k) {
            float r = hash01(k, floor + 40);
            int glass = r < 0.55f ? mLitWindow : mDarkWindow;
            append(facade, box({110, 150, 10}, glass), {{-195 + k * 130.0f, -kWallHeight / 2 + 250 + floor * 240, 52}, {}, {1, 1, 1}});
        }
    // The sign reads through the mirrored camera, so it is built mirrored.
    Mesh sign = blockText("BAR", 60, 8, mNeon);
    float sw = blockTextWidth("BAR", 60);
    append(facade, sign, {{sw / 2, -kWallHeight / 2 + 120, 52}, {}, {-1, 1, 1}});
    int oFacade = sb.object("Facade", facade);
    sb.place(oFacade, {0, kWallHeight / 2 + 100, kFar - 50});

    // Street lamps on wall brackets, each with a spot light aimed at the ground.
    const Vec3 lampPos[3] = {{-kHalfWidth + 70, 520, 650}, {kHalfWidth - 70, 520, -150}, {-kHalfWidth + 70, 520, -950}};
    Mesh lamps, bins;
    for (int i = 0; i < 3; ++i) {
        Vec3 p = lampPos[i];
        float side = p.x < 0 ? -1.0f : 1.0f;
        append(lamps, tube({{side * (kHalfWidth - 2), p.y + 60, p.z}, {p.x + side * 30, p.y + 70, p.z}, {p.x, p.y + 40, p.z}}, 5, 8, mMetal));
        append(lamps, cone(38, 30, 16, mMetal), {{p.x, p.y + 40, p.z}, rotX(180), {1, 1, 1}});
        append(lamps, sphere(16, 12, 6, mGlobe), {{p.x, p.y + 6, p.z}, {}, {1, 1, 1}});
    }
    int oLamps = sb.object("StreetLamps", lamps);
    sb.place(oLamps, {});
    // Drainpipes, bins and crates along the walls.
    Mesh clutter;
    for (int i = 0; i < 3; ++i) {
        float z = 800 - i * 900.0f;
        append(clutter, cylinder(7, kWallHeight, 10, mRust), {{-kHalfWidth + 10, 0, z}, {}, {1, 1, 1}});
    }
    append(bins, box({90, 120, 160}, mBin, 8, 2), {{kHalfWidth - 70, 60, 420}, {}, {1, 1, 1}});
    append(bins, box({96, 10, 166}, mMetal, 4, 1), {{kHalfWidth - 70, 125, 420}, rotZ(-4), {1, 1, 1}});
    append(bins, box({70, 70, 70}, mRust, 4, 1), {{-kHalfWidth + 70, 35, 120}, rotY(20), {1, 1, 1}});
    append(bins, box({60, 60, 60}, mRust, 4, 1), {{-kHalfWidth + 75, 100, 125}, rotY(-10), {1, 1, 1}});
    append(bins, cylinder(32, 90, 16, mMetal, 4), {{kHalfWidth - 60, 0, -600}, {}, {1, 1, 1}});
    append(clutter, bins);
    int oClutter = sb.object("Clutter", clutter);
    sb.place(oClutter, {});

    // Wires overhead: sagging between the walls at different heights.
    Mesh wires;
    for (int i = 0; i < 7; ++i) {
        float z0 = 900 - i * 380.0f, z1 = z0 - 120 + 240 * hash01(i, 3);
        float y0 = 800 + 250 * hash01(i, 4), y1 = 800 + 250 * hash01(i, 5), sag = 60 + 60 * hash01(i, 6);
        std::vector<Vec3> path;
        for (int k = 0; k <= 12; ++k) {
            float t = k / 12.0f;
            path.push_back({-kHalfWidth + 2 * kHalfWidth * t, lerp(y0, y1, t) - sag * hop(t), lerp(z0, z1, t)});
        }
        append(wires, tube(path, 1.6f, 4, mWire));
    }
    int oWires = sb.object("Wires", wires, -1, false);
    sb.place(oWires, {});

    // Lights: three lamp spots and a cold moonlight from above.
    int oTargets[3];
    for (int i = 0; i < 3; ++i) {
        oTargets[i] = sb.marker("LampTarget0" + std::to_string(i + 1));
        sb.place(oTargets[i], {lampPos[i].x * 0.3f, 0, lampPos[i].z});
        int l = sb.light("LampSpot0" + std::to_string(i + 1), {LightKind::Spot, {1, 0.82f, 0.55f}, 1.3f, 50, 120}, oTargets[i]);
        sb.place(l, lampPos[i]);
    }
    int oMoonT = sb.marker("Moon.Target");
    sb.place(oMoonT, {0, 0, 0});
    int lMoon = sb.light("Moon", {LightKind::Directional, {0.45f, 0.55f, 0.8f}, 0.45f}, oMoonT);
    sb.place(lMoon, {300, 1500, -400});

    // The walk: eye height with a gentle step bob, looking about.
    int tCam = sb.marker("Camera01.Target");
    KeyTrack<Vec3> path{{0, {40, 165, 1000}},    {120, {0, 165, 650}},   {260, {-40, 165, 250}},
                        {400, {30, 165, -150}}, {520, {10, 165, -550}}, {589, {0, 165, -760}}};
    KeyTrack<Vec3> look{{0, {-60, 300, 400}},   {100, {-200, 420, 300}}, {200, {60, 220, -350}},
                        {300, {170, 380, -380}}, {420, {-100, 250, -800}}, {500, {0, 600, -1200}},
                        {589, {0, 330, -1600}}};
    int cam = sb.camera("Camera01", {62, 2, 20000}, tCam);
    sb.animate(cam, [=](int f) {
        Vec3 p = path.at(static_cast<float>(f));
        p.y += 3.5f * std::sin(f * 0.42f);
        return Pose{p, {}};
    });
    sb.animate(tCam, [=](int f) { return Pose{look.at(static_cast<float>(f)), {}}; });
    sb.roll(cam, [](int f) { return 0.012f * std::sin(f * 0.21f); });
    return sb.bake();
}

}  // namespace orv::scenegen
