// "kuja.sol": a night alley. Brick on the left, plaster on the right, lit
// and dark windows, wet reflective asphalt with pools of lamp light, street
// lamps on brackets, drainpipes, bins and sagging wires overhead; a
// facade with lit windows closes the far end. One camera walks slowly
// through it, looking around. The scene ambient is white so that a
// material's ambient colour acts as its own glow (windows, lamp globes);
// everything else keeps a small ambient share for the night fill.
#include <cmath>

#include "kit/contact_shadow.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 590;
constexpr float kHalfWidth = 260;   // wall faces at x = ±260
constexpr float kWallHeight = 1300;
constexpr float kNear = 1100, kFar = -1700;  // alley runs along z
// One repeat of the brick picture (eight courses) every 64 units: a course
// of about 8 units, some nineteen courses to a window.
constexpr float kBrickRepeat = 64;
constexpr int kWindowPictures = 4;

// Soft radial falloff on black, bright in the middle: the pools of light on
// the ground and the glow round each lamp globe, both added to the picture.
void paintGlow(TextureSink& out) {
    const int S = 128;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float r = std::hypot(x + 0.5f - S / 2.0f, y + 0.5f - S / 2.0f) / (S / 2.0f);
            float k = std::exp(-r * r * 5.0f) * 0.8f + std::exp(-r * r * 40.0f) * 0.25f;
            k *= 1.0f - smoothstep(clamp01((r - 0.75f) / 0.25f));
            c.at(x, y) = Vec3{1.0f, 0.78f, 0.5f} * std::min(k, 1.0f);
        }
    out.jpeg("kuja_glow.jpg", c, 92, false);

}

// Rooms seen through lit windows, each picture a different room: curtains
// and a lamp, half-open blinds, a television's blue light, a drawn curtain
// with a plant behind it. Every one has the window's cross bars.
void paintWindows(TextureSink& out) {
    const int S = 128;
    for (int k = 0; k < kWindowPictures; ++k) {
        Canvas c(S, S);
        auto gradient = [&](Vec3 top, Vec3 bottom) {
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) c.at(x, y) = lerp(top, bottom, y / float(S - 1));
        };
        if (k == 0) {  // warm room: a framed picture, a lamp, red curtains
            gradient({0.95f, 0.72f, 0.42f}, {0.55f, 0.36f, 0.2f});
            c.rect(50, 28, 82, 52, {0.35f, 0.25f, 0.18f});
            c.rect(53, 31, 79, 49, {0.45f, 0.6f, 0.7f});
            c.disc(90, 78, 13, {1.0f, 0.95f, 0.75f});
            c.rect(88, 90, 92, 128, {0.25f, 0.18f, 0.12f});
            for (int i = 0; i < 5; ++i) {
                c.rect(i * 5.0f, 0, i * 5.0f + 4, 128, {0.6f - 0.06f * i, 0.1f, 0.08f});
                c.rect(S - 4 - i * 5.0f, 0, S - i * 5.0f, 128, {0.6f - 0.06f * i, 0.1f, 0.08f});
            }
        } else if (k == 1) {  // blinds half down, warm light between the slats
            gradient({1.0f, 0.86f, 0.55f}, {0.75f, 0.55f, 0.3f});
            for (int i = 0; i < 9; ++i) c.rect(0, i * 7.0f, S, i * 7.0f + 4.5f, {0.78f, 0.7f, 0.55f});
            c.rect(20, 96, 70, 128, {0.2f, 0.14f, 0.1f});  // a sofa back
            c.disc(40, 90, 8, {0.15f, 0.1f, 0.08f});      // someone's head
        } else if (k == 2) {  // a television's blue light on the walls
            gradient({0.25f, 0.4f, 0.75f}, {0.1f, 0.16f, 0.35f});
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) {
                    float d = std::hypot(x - 30.0f, y - 80.0f) / 90.0f;
                    c.at(x, y) = c.at(x, y) + Vec3{0.2f, 0.35f, 0.6f} * std::max(0.0f, 1 - d);
                }
            c.rect(60, 100, 128, 128, {0.05f, 0.06f, 0.1f});  // furniture in silhouette
            c.rect(6, 20, 34, 70, {0.12f, 0.16f, 0.3f});      // a shelf
        } else {  // a drawn yellow curtain, a plant's shadow on it
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) {
                    float fold = 0.8f + 0.2f * std::sin(x * 0.45f) + 0.05f * std::sin(x * 1.3f);
                    c.at(x, y) = Vec3{1.0f, 0.8f, 0.38f} * fold * (0.75f + 0.25f * (1 - y / float(S)));
                }
            Vec3 leaf{0.35f, 0.24f, 0.1f};
            c.line(36, 128, 40, 70, 3, leaf);
            for (int i = 0; i < 6; ++i) {
                float a = -1.2f + i * 0.48f;
                c.line(40, 76 - i * 2.0f, 40 + 26 * std::sin(a), 76 - i * 2.0f - 26 * std::cos(a), 5, leaf);
            }
        }
        // Cross bars of the window frame.
        Vec3 bar{0.12f, 0.1f, 0.09f};
        c.rect(S / 2.0f - 2.5f, 0, S / 2.0f + 2.5f, S, bar);
        c.rect(0, S * 0.38f - 2.5f, S, S * 0.38f + 2.5f, bar);
        out.jpeg("kuja_window" + std::to_string(k + 1) + ".jpg", c, 90, false);
    }
}
}  // namespace

// The neon sign's glow: a soft pink halo round the letters' box, brightest
// close to the tubes. Its reflection on the wet lane: a long soft streak,
// bright at the wall's foot and fading towards the viewer (rows run from
// the wall outwards), broken by the puddles' ripples.
void paintNeon(TextureSink& out, float signWidth) {
    Footprint halo{signWidth / 2 + 10, 52, 30, 20, 75};
    Canvas glow(128, 64);
    for (int y = 0; y < glow.h; ++y)
        for (int x = 0; x < glow.w; ++x) {
            float s = halo.strength(((x + 0.5f) / glow.w * 2 - 1) * halo.reachX(), ((y + 0.5f) / glow.h * 2 - 1) * halo.reachZ());
            glow.at(x, y) = Vec3{1.0f, 0.22f, 0.55f} * std::pow(s, 1.4f);
        }
    out.jpeg("kuja_neonglow.jpg", glow, 92, false);
    Footprint streak{signWidth / 2 - 15, 400, 40, 10, 45};
    Canvas wet(64, 256);
    for (int y = 0; y < wet.h; ++y)
        for (int x = 0; x < wet.w; ++x) {
            float u = (x + 0.5f) / wet.w * 2 - 1, v = (y + 0.5f) / wet.h;
            float s = streak.strength(u * streak.reachX(), (v * 2 - 1) * streak.reachZ());
            float fade = std::pow(1 - v, 1.6f), ripple = 0.75f + 0.25f * noise1(v * 40 + 3 * noise1(u * 4, 9), 8);
            wet.at(x, y) = Vec3{1.0f, 0.25f, 0.6f} * (s * fade * ripple);
        }
    out.jpeg("kuja_neonwet.jpg", wet, 92, false);
}

BakedScene buildKuja(TextureSink& out) {
    paintGlow(out);
    paintNeon(out, blockTextWidth("BAR", 60));
    paintWindows(out);
    SceneBuilder sb("kuja.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tBrick = sb.texture("brick.jpg");
    int tPlaster = sb.texture("plaster.jpg");
    int tAsphalt = sb.texture("asphalt.jpg");
    int tConcrete = sb.texture("concrete.jpg");
    int tGlass = sb.texture("glass.jpg");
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
    // Lit windows glow with their own picture (ambient = glow under the
    // white scene ambient), each room a little differently warm.
    int mLitWindows[kWindowPictures];
    for (int k = 0; k < kWindowPictures; ++k) {
        MaterialDesc lit = textured(sb.texture("kuja_window" + std::to_string(k + 1) + ".jpg"), {1, 0.92f, 0.8f}, 0);
        lit.ambient = Vec3{1.0f, 0.93f, 0.82f} * (0.85f + 0.15f * hash01(k, 77));
        mLitWindows[k] = sb.material(lit);
    }
    int tGlow = sb.texture("kuja_glow.jpg");
    // The glow round each lamp globe: a disc turned to face the camera in
    // every frame.
    MaterialDesc halo = textured(tGlow, {0, 0, 0}, 0);
    halo.ambient = {1.0f, 0.85f, 0.6f};
    halo.opacity = 0.95f;
    halo.additive = 1;
    halo.twoSided = true;
    int mHalo = sb.material(halo);
    // The pool of light on the wet ground under each lamp.
    MaterialDesc pool = textured(tGlow, {0, 0, 0}, 0);
    pool.ambient = {1.0f, 0.86f, 0.62f};
    pool.opacity = 0.55f;
    pool.additive = 1;
    int mPool = sb.material(pool);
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
    // Height of the lane at a world position.
    auto groundAt = [=](float x, float z) { return -3 + 2.5f * std::cos(x / 90) + 0.8f * noise1((z - midZ) / 60); };
    Mesh ground = heightField(2 * kHalfWidth - 80, len, 14, 70, [=](float x, float z) { return groundAt(x, z + midZ); }, mAsphalt, 260);
    int oGround = sb.object("Asphalt", ground, -1, false);
    sb.place(oGround, {0, 0, midZ});
    // Kerbs and pavements on both sides.
    Mesh kerbs;
    for (int s = -1; s <= 1; s += 2) append(kerbs, box({60, 16, len}, mCurb, 3, 1, 20, 200), {{s * (kHalfWidth - 30.0f), 5, 0}, {}, {1, 1, 1}});
    int oKerbs = sb.object("Kerbs", kerbs);
    sb.place(oKerbs, {0, 0, midZ});

    // Walls: brick left (x < 0), plaster right, with window rows.
    auto wall = [&](int side, int mat, float uvUnit, int seed) {
        // Split along the alley so the lamp light shows on the wall.
        Mesh w = box({100, kWallHeight, len}, mat, 0, 1, 28, uvUnit);
        for (int floor = 0; floor < 4; ++floor)
            for (int k = 0; k < 9; ++k) {
                float z = -len / 2 + 180 + k * (len - 360) / 8;
                float y = -kWallHeight / 2 + 320 + floor * 240;
                float r = hash01(k + floor * 17, seed);
                if (floor == 0 && k % 3 == 1) continue;  // doors and blank wall at street level
                int room = static_cast<int>(hash01(k * 7 + floor, seed + 50) * kWindowPictures) % kWindowPictures;
                int glass = r < 0.5f ? mLitWindows[room] : mDarkWindow;
                Vec3 at{side * -50.0f, y, z};
                append(w, box({10, 150, 100}, glass), {at + Vec3{side * -2.0f, 0, 0}, {}, {1, 1, 1}});
                append(w, box({16, 14, 120}, mFrame), {at + Vec3{side * -6.0f, -80, 0}, {}, {1, 1, 1}});
                append(w, box({14, 10, 112}, mFrame), {at + Vec3{side * -4.0f, 78, 0}, {}, {1, 1, 1}});
            }
        // A door at street level.
        append(w, box({12, 230, 120}, mRust, 2, 1), {{side * -52.0f, -kWallHeight / 2 + 115, -len / 2 + 180 + (len - 360) / 8}, {}, {1, 1, 1}});
        return w;
    };
    sb.objectParts("BrickWall", placed(wall(-1, mBrick, kBrickRepeat, 1), {-kHalfWidth - 50, kWallHeight / 2, midZ}));
    sb.objectParts("PlasterWall", placed(wall(1, mPlaster, 300, 2), {kHalfWidth + 50, kWallHeight / 2, midZ}));
    // Far facade across the end, with lit windows and a neon bar sign.
    Mesh facade = box({2 * kHalfWidth + 400, kWallHeight + 200, 100}, mPlaster, 0, 1, 6, 300);
    for (int floor = 0; floor < 5; ++floor)
        for (int k = 0; k < 4; ++k) {
            float r = hash01(k, floor + 40);
            int glass = r < 0.55f ? mLitWindows[(k + floor) % kWindowPictures] : mDarkWindow;
            append(facade, box({110, 150, 10}, glass), {{-195 + k * 130.0f, -kWallHeight / 2 + 250 + floor * 240, 52}, {}, {1, 1, 1}});
        }
    // The sign reads through the mirrored camera, so it is built mirrored.
    Mesh sign = blockText("BAR", 60, 8, mNeon);
    float sw = blockTextWidth("BAR", 60);
    append(facade, sign, {{sw / 2, -kWallHeight / 2 + 120, 52}, {}, {-1, 1, 1}});
    sb.objectParts("Facade", placed(facade, {0, kWallHeight / 2 + 100, kFar - 50}));
    // The sign's glow just in front of it, and its reflection laid on the
    // wet lane below, following the lane's swell; both added to the picture.
    MaterialDesc neonGlow = textured(sb.texture("kuja_neonglow.jpg"), {0, 0, 0}, 0);
    neonGlow.ambient = {1, 1, 1};
    neonGlow.opacity = 0.9f;
    neonGlow.additive = 1;
    neonGlow.twoSided = true;
    const float signY = 220 + 42, glowW = sw + 170, glowH = 84 + 150;
    Mesh signHalo = heightField(glowW, glowH, 4, 2, [](float, float) { return 0.0f; }, sb.material(neonGlow), 1);
    for (auto& v : signHalo.verts) v.uv = {v.p.x / glowW + 0.5f, v.p.z / glowH + 0.5f};
    sb.place(sb.object("NeonGlow", signHalo, -1, false), {0, signY, kFar + 16}, rotX(90));
    MaterialDesc neonWet = neonGlow;
    neonWet.baseTexture = sb.texture("kuja_neonwet.jpg");
    neonWet.opacity = 0.8f;
    neonWet.twoSided = false;
    const float wetW = sw + 90, wetL = 900, wetZ = kFar + 20 + wetL / 2;
    Mesh wet = heightField(wetW, wetL, 6, 40, [=](float x, float z) { return groundAt(x, z + wetZ) + 1.4f; }, sb.material(neonWet), 1);
    for (auto& v : wet.verts) v.uv = {v.p.x / wetW + 0.5f, v.p.z / wetL + 0.5f};
    sb.place(sb.object("NeonReflection", wet, -1, false), {0, 0, wetZ});

    // Street lamps on wall brackets, each with a spot light aimed at the ground.
    const Vec3 lampPos[3] = {{-kHalfWidth + 70, 520, 650}, {kHalfWidth - 70, 520, -150}, {-kHalfWidth + 70, 520, -950}};
    Mesh lamps, bins;
    for (int i = 0; i < 3; ++i) {
        Vec3 p = lampPos[i];
        float side = p.x < 0 ? -1.0f : 1.0f;
        append(lamps, tube({{side * (kHalfWidth - 2), p.y + 60, p.z}, {p.x + side * 30, p.y + 70, p.z}, {p.x, p.y + 40, p.z}}, 5, 8, mMetal));
        append(lamps, cone(38, 30, 16, mMetal), {{p.x, p.y + 40, p.z}, rotX(180), {1, 1, 1}});
        append(lamps, sphere(16, 12, 6, mGlobe), {{p.x, p.y + 6, p.z}, {}, {1, 1, 1}});
        // The pool: a decal just above the wet ground, following its swell.
        const float r = 230;
        Vec3 c{p.x * 0.3f, 0, p.z};
        Mesh decal = heightField(2 * r, 2 * r, 16, 16, [=](float x, float z) { return groundAt(c.x + x, c.z + z) + 1.2f; }, mPool, 1);
        for (auto& v : decal.verts) v.uv = {v.p.x / (2 * r) + 0.5f, v.p.z / (2 * r) + 0.5f};
        append(lamps, decal, {c, {}, {1, 1, 1}});
    }
    sb.objectParts("StreetLamps", lamps, -1, false);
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
    sb.objectParts("Clutter", clutter);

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
    auto eye = [=](int f) {
        Vec3 p = path.at(static_cast<float>(f));
        p.y += 3.5f * std::sin(f * 0.42f);
        return p;
    };
    sb.animate(cam, [=](int f) { return Pose{eye(f), {}}; });
    // Lamp glows: each disc's -y axis (its face) turned to the camera.
    Mesh disc = heightField(240, 240, 4, 4, [](float, float) { return 0.0f; }, mHalo, 1);
    for (auto& v : disc.verts) v.uv = {v.p.x / 240 + 0.5f, v.p.z / 240 + 0.5f};
    for (int i = 0; i < 3; ++i) {
        Vec3 at = lampPos[i] + Vec3{0, 6, 0};
        int o = sb.object("LampGlow0" + std::to_string(i + 1), disc, -1, false);
        // A little toward the viewer, so the glare also lies over the shade.
        sb.animate(o, [=](int f) { return Pose{at + normalize(eye(f) - at) * 45.0f, aimAt(at, eye(f))}; });
    }
    sb.animate(tCam, [=](int f) { return Pose{look.at(static_cast<float>(f)), {}}; });
    sb.roll(cam, [](int f) { return 0.012f * std::sin(f * 0.21f); });
    return sb.bake();
}

}  // namespace orv::scenegen
