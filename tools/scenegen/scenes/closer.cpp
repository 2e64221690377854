// "closer.sol": an approach to one hologram in a dusk-lit space: a polished
// chrome knot wound round a glass core, turning above a projector plinth
// inside a scan-lined shell of light, with a beam rising from the plinth,
// scan rings sliding through it and a tilted halo. The backdrop dome
// glows magenta at the horizon and deepens to blue overhead; the floor
// carries a lit pool and stage rings. Key light from above, a cold rim
// light from behind, a warm fill. One camera with four moves: a low
// orbit, a push in from above, a low swing round looking up, a pull back.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 600;
constexpr float kCentreY = 290;
constexpr float kSpace = 2400;  // radius of the backdrop dome and the floor

// Backdrop: rows from the top pole (v = 0) to the bottom pole (v = 1); the
// horizon (v = 0.5) glows magenta, the sky deepens to blue above, with
// faint soft light shafts.
void paintBackdrop(TextureSink& out) {
    const int W = 256, H = 256;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y) {
        float v = y / (H - 1.0f);
        float up = clamp01((0.5f - v) / 0.5f);  // 0 at the horizon, 1 overhead
        Vec3 sky = lerp(Vec3{0.55f, 0.2f, 0.5f}, Vec3{0.06f, 0.07f, 0.2f}, std::pow(up, 0.45f));
        if (v > 0.5f) sky = Vec3{0.3f, 0.1f, 0.28f} * (1 - clamp01((v - 0.5f) * 6));
        for (int x = 0; x < W; ++x) {
            float u = x / static_cast<float>(W);
            float shaft = 0.5f + 0.5f * noise1(u * 24, 7);
            c.at(x, y) = sky * (0.85f + 0.3f * shaft * (1 - up));
        }
    }
    out.jpeg("closer_backdrop.jpg", c, 90, false);
}

// Floor, one repeat over the whole floor with the centre at the picture's
// corners (the coordinates run -0.5..0.5): a warm pool of light, stage
// rings and a fine grid fading outward.
void paintFloor(TextureSink& out) {
    const int S = 512;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = std::min(x, S - x) / static_cast<float>(S), dy = std::min(y, S - y) / static_cast<float>(S);
            float r = std::sqrt(dx * dx + dy * dy) * 2 * kSpace;  // scene units from the centre
            float pool = std::exp(-r * r / (2 * 420.0f * 420.0f));
            Vec3 col = Vec3{0.1f, 0.07f, 0.14f} + Vec3{0.55f, 0.35f, 0.45f} * pool;
            float ring = std::fabs(std::fmod(r + 60, 180.0f) - 90);
            if (ring < 3 && r < 1200) col += Vec3{0.25f, 0.12f, 0.35f} * (1 - r / 1200);
            float gx = std::fmod(dx * 2 * kSpace, 100.0f), gy = std::fmod(dy * 2 * kSpace, 100.0f);
            if ((gx < 2 || gy < 2) && r > 300) col += Vec3{0.05f, 0.04f, 0.08f};
            c.at(x, y) = col;
        }
    out.jpeg("closer_floor.jpg", c, 90, false);
}

// Hologram scan lines: bright thin lines with a soft falloff, on black.
void paintScan(TextureSink& out) {
    const int S = 64;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y) {
        float f = std::fabs(std::fmod(y, 8.0f) - 4) / 4;
        float line = std::pow(1 - f, 4.0f) * 0.9f + 0.12f;
        for (int x = 0; x < S; ++x) c.at(x, y) = Vec3{1, 1, 1} * line;
    }
    out.jpeg("closer_scan.jpg", c, 90, false);
}
}  // namespace

BakedScene buildCloser(TextureSink& out) {
    paintBackdrop(out);
    paintFloor(out);
    paintScan(out);
    SceneBuilder sb("closer.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tChrome = sb.texture("chrome.jpg");
    int tGlass = sb.texture("glass.jpg");
    int tMarble = sb.texture("marble.jpg");
    int tWarm = sb.texture("chromewarm.jpg");
    int tBackdrop = sb.texture("closer_backdrop.jpg");
    int tFloor = sb.texture("closer_floor.jpg");
    int tScan = sb.texture("closer_scan.jpg");

    MaterialDesc chrome = reflective(tChrome, 0.75f, {0.75f, 0.75f, 0.8f});
    chrome.ambient = {0.12f, 0.1f, 0.14f};
    int mChrome = sb.material(chrome);
    MaterialDesc glass = translucent({0.55f, 0.7f, 0.95f}, 0.4f, false, tGlass, 0.7f);
    glass.ambient = {0.1f, 0.14f, 0.25f};
    int mGlass = sb.material(glass);
    int mMarble = sb.material(textured(tMarble, {0.85f, 0.82f, 0.86f}, 0.3f));
    MaterialDesc backdrop = textured(tBackdrop, {0, 0, 0}, 0);
    backdrop.ambient = {1, 1, 1};
    int mBackdrop = sb.material(backdrop);
    MaterialDesc floor = textured(tFloor, {0.5f, 0.45f, 0.5f}, 0);
    floor.ambient = {0.95f, 0.9f, 0.95f};
    floor.reflectionMap = tWarm;
    floor.reflectionAmount = 0.2f;
    int mFloor = sb.material(floor);
    MaterialDesc shell = translucent({0.25f, 0.75f, 1.0f}, 0.38f, true);
    shell.baseTexture = tScan;
    shell.ambient = {0.15f, 0.45f, 0.6f};
    shell.twoSided = true;
    int mShell = sb.material(shell);
    MaterialDesc beam = translucent({0.3f, 0.8f, 1.0f}, 0.22f, true);
    beam.ambient = {0.2f, 0.5f, 0.65f};
    beam.twoSided = true;
    int mBeam = sb.material(beam);
    MaterialDesc glow = translucent({1.0f, 0.35f, 0.8f}, 0.35f, true);
    glow.ambient = {0.5f, 0.15f, 0.4f};
    int mGlow = sb.material(glow);
    MaterialDesc lens = matte({0.5f, 0.9f, 1}, 0);
    lens.ambient = {0.5f, 0.9f, 1};
    int mLens = sb.material(lens);
    MaterialDesc halo = translucent({0.9f, 0.4f, 1.0f}, 0.45f, true);
    halo.ambient = {0.5f, 0.25f, 0.6f};
    halo.twoSided = true;
    int mHalo = sb.material(halo);

    // The space: a backdrop dome seen from inside and a floor sheet.
    Mesh space = sphere(kSpace, 40, 20, mBackdrop);
    flipInsideOut(space);
    int oSpace = sb.object("Space", space, -1, false);
    sb.place(oSpace, {});
    int oFloor = sb.object("Floor", heightField(2 * kSpace - 20, 2 * kSpace - 20, 24, 24, [](float, float) { return 0.0f; },
                                                mFloor, 2 * kSpace),
                           -1, false);
    sb.place(oFloor, {});

    // Plinth: a bevelled marble block on a wider foot; on top the projector
    // (a chrome collar round a glowing lens) is an object of its own, above
    // the block's box.
    Mesh plinth = box({190, 20, 190}, mMarble, 6, 2, 1, 150);
    plinth = placed(plinth, {0, 10, 0});
    append(plinth, box({150, 140, 150}, mMarble, 8, 2, 2, 150), {{0, 70, 0}, {}, {1, 1, 1}});
    int oPlinth = sb.object("Plinth", plinth);
    sb.place(oPlinth, {});
    Mesh projector = placed(torus(56, 7, 40, 10, mChrome), {0, 7, 0});
    append(projector, cylinder(50, 11, 40, mLens), {{0, 1.5f, 0}, {}, {1, 1, 1}});
    int oProjector = sb.object("Projector", projector);
    sb.place(oProjector, {0, 138, 0});

    // The sculpture: a (2, 3) knot tube round a glass core, turning.
    auto knot = [](float t) {
        float a = t * 2 * kPi;
        float r = 2 + std::cos(3 * a);
        return Vec3{r * std::cos(2 * a), -std::sin(3 * a) * 1.1f, r * std::sin(2 * a)} * 34.0f;
    };
    int oKnot = sb.object("Knot", loopTube(knot, 11, 220, 14, mChrome));
    sb.animate(oKnot, [](int f) { return Pose{{0, kCentreY, 0}, normalize(rotY(f * 0.35f) * rotX(18))}; });
    int oCore = sb.object("Core", sphere(55, 32, 16, mGlass), -1, false);
    sb.animate(oCore, [](int f) { return Pose{{0, kCentreY + 3 * std::sin(f * 0.03f), 0}, rotY(-f * 0.2f)}; });
    int oGlow = sb.object("CoreGlow", sphere(78, 24, 12, mGlow), -1, false);
    sb.animate(oGlow, [](int f) { return Pose{{0, kCentreY, 0}, rotY(f * 0.5f)}; });

    // The hologram's light: a scan-lined shell, a beam from the projector
    // widening up into it, two scan rings sliding up through it.
    int oShell = sb.object("Shell", sphere(150, 36, 18, mShell, 1, 6), -1, false);
    sb.animate(oShell, [](int f) { return Pose{{0, kCentreY, 0}, rotY(-f * 0.6f)}; });
    std::vector<Vec2> beamProf = {{46, 150}, {90, 190}, {128, 240}, {150, kCentreY}};
    int oBeam = sb.object("Beam", lathe(beamProf, 36, mBeam), -1, false);
    sb.place(oBeam, {});
    for (int k = 0; k < 2; ++k) {
        int o = sb.object("ScanRing0" + std::to_string(k + 1), torus(120, 1.6f, 64, 6, mHalo), -1, false);
        sb.animate(o, [=](int f) {
            float t = std::fmod(f / 90.0f + k * 0.5f, 1.0f);
            return Pose{{0, kCentreY - 85 + 170 * smoothstep(t), 0}, {}};
        });
    }
    // A halo ring standing behind it, tilted, turning the other way.
    int oHalo = sb.object("Halo", torus(185, 2.2f, 72, 6, mHalo), -1, false);
    sb.animate(oHalo, [](int f) { return Pose{{0, kCentreY, 0}, normalize(rotY(-f * 0.15f) * rotX(70))}; });

    // Lights.
    int tCentre = sb.marker("Sculpture.Target");
    sb.place(tCentre, {0, kCentreY, 0});
    int lKey = sb.light("Key", {LightKind::Spot, {1, 0.95f, 0.88f}, 1.2f, 30, 70}, tCentre);
    sb.place(lKey, {250, 900, 400});
    int lRim = sb.light("Rim", {LightKind::Spot, {0.5f, 0.65f, 1.0f}, 1.0f, 35, 80}, tCentre);
    sb.place(lRim, {-300, 500, -600});
    int tLow = sb.marker("Fill.Target");
    sb.place(tLow, {0, 150, 0});
    int lFill = sb.light("Fill", {LightKind::Directional, {1, 0.6f, 0.45f}, 0.45f}, tLow);
    sb.place(lFill, {-800, 60, 500});
    int lUp = sb.light("ProjectorGlow", {LightKind::Point, {0.4f, 0.8f, 1.0f}, 0.6f});
    sb.place(lUp, {0, 170, 0});

    // The camera: a low orbit, a push in from above, a low swing round
    // looking up against the glowing horizon, then a pull back.
    int t = sb.marker("Camera01.Target");
    int c = sb.camera("Camera01", {50, 2, 12000}, t);
    KeyTrack<float> dist{{0, 600}, {140, 530}, {300, 400}, {430, 380}, {599, 520}};
    KeyTrack<float> ang{{0, 55}, {140, 95}, {300, 150}, {430, 235}, {599, 265}};
    KeyTrack<float> height{{0, 140}, {140, 170}, {300, 300}, {430, 110}, {599, 220}};
    KeyTrack<float> look{{0, 250}, {140, 270}, {300, 280}, {430, 310}, {599, 280}};
    sb.animate(c, [=](int f) {
        float x = static_cast<float>(f);
        return Pose{orbit({0, 0, 0}, dist.at(x), ang.at(x), height.at(x)), {}};
    });
    sb.animate(t, [=](int f) { return Pose{{0, look.at(static_cast<float>(f)), 0}, {}}; });
    return sb.bake();
}

}  // namespace orv::scenegen
