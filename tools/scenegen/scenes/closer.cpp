// "closer.sol": a slow approach to one sculpture in a dark space: a
// polished chrome knot wound round a glass sphere, turning slowly on a
// marble plinth with a chrome collar, over a dark glossy floor. A dark
// dome closes the space (no sky shows). Key light from above, a cold rim
// light from behind and a low warm fill. One camera drifts in.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 600;
constexpr float kCentreY = 260;
}  // namespace

BakedScene buildCloser(TextureSink&) {
    SceneBuilder sb("closer.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tChrome = sb.texture("chrome.jpg");
    int tGlass = sb.texture("glass.jpg");
    int tMarble = sb.texture("marble.jpg");
    int tWarm = sb.texture("chromewarm.jpg");

    MaterialDesc chrome = reflective(tChrome, 0.85f, {0.75f, 0.75f, 0.78f});
    chrome.ambient = {0.05f, 0.05f, 0.06f};
    int mChrome = sb.material(chrome);
    MaterialDesc glass = translucent({0.55f, 0.7f, 0.9f}, 0.35f, false, tGlass, 0.7f);
    glass.ambient = {0.04f, 0.06f, 0.1f};
    int mGlass = sb.material(glass);
    int mMarble = sb.material(textured(tMarble, {0.9f, 0.88f, 0.85f}, 0.06f));
    MaterialDesc floor = reflective(tWarm, 0.18f, {0.12f, 0.12f, 0.14f});
    floor.ambient = {0.01f, 0.01f, 0.012f};
    int mFloor = sb.material(floor);
    MaterialDesc dome = matte({0.02f, 0.02f, 0.03f}, 0);
    dome.ambient = {0.012f, 0.012f, 0.02f};
    int mDome = sb.material(dome);
    MaterialDesc halo = translucent({0.2f, 0.3f, 0.6f}, 0.25f, true);
    halo.twoSided = true;
    int mHalo = sb.material(halo);

    // The dark space: a dome seen from inside and a floor disc.
    Mesh space = sphere(4000, 32, 16, mDome);
    flipInsideOut(space);
    int oSpace = sb.object("Space", space, -1, false);
    sb.place(oSpace, {});
    std::vector<Vec2> floorProf = {{0, -20}, {3990, -20}, {3990, 0}, {0, 0}};
    int oFloor = sb.object("Floor", lathe(floorProf, 48, mFloor, {1, 2}));
    sb.place(oFloor, {});

    // Plinth: a bevelled marble block on a wider foot, chrome collar on top.
    Mesh plinth = box({150, 140, 150}, mMarble, 8, 2, 2, 150);
    plinth = placed(plinth, {0, 70, 0});
    append(plinth, box({190, 20, 190}, mMarble, 6, 2, 1, 150), {{0, 10, 0}, {}, {1, 1, 1}});
    append(plinth, cylinder(62, 10, 40, mChrome, 3), {{0, 140, 0}, {}, {1, 1, 1}});
    int oPlinth = sb.object("Plinth", plinth);
    sb.place(oPlinth, {});

    // The sculpture: a (2, 3) knot tube round a glass sphere, turning.
    auto knot = [](float t) {
        float a = t * 2 * kPi;
        float r = 2 + std::cos(3 * a);
        return Vec3{r * std::cos(2 * a), -std::sin(3 * a) * 1.1f, r * std::sin(2 * a)} * 34.0f;
    };
    int oKnot = sb.object("Knot", loopTube(knot, 11, 220, 14, mChrome));
    sb.animate(oKnot, [](int f) { return Pose{{0, kCentreY, 0}, normalize(rotY(f * 0.35f) * rotX(18))}; });
    int oCore = sb.object("Core", sphere(55, 32, 16, mGlass), -1, false);
    sb.animate(oCore, [](int f) { return Pose{{0, kCentreY + 3 * std::sin(f * 0.03f), 0}, rotY(-f * 0.2f)}; });
    // A faint halo ring standing behind it, tilted, turning the other way.
    int oHalo = sb.object("Halo", torus(150, 1.5f, 64, 6, mHalo), -1, false);
    sb.animate(oHalo, [](int f) { return Pose{{0, kCentreY, 0}, normalize(rotY(-f * 0.15f) * rotX(70))}; });

    // Lights.
    int tCentre = sb.marker("Sculpture.Target");
    sb.place(tCentre, {0, kCentreY, 0});
    int lKey = sb.light("Key", {LightKind::Spot, {1, 0.95f, 0.88f}, 1.1f, 30, 70}, tCentre);
    sb.place(lKey, {250, 900, 400});
    int lRim = sb.light("Rim", {LightKind::Spot, {0.5f, 0.65f, 1.0f}, 0.9f, 35, 80}, tCentre);
    sb.place(lRim, {-300, 500, -600});
    int tLow = sb.marker("Fill.Target");
    sb.place(tLow, {0, 150, 0});
    int lFill = sb.light("Fill", {LightKind::Directional, {1, 0.6f, 0.35f}, 0.25f}, tLow);
    sb.place(lFill, {-800, 60, 500});

    // The approach: from far and low to close and slightly above, drifting round.
    int t = sb.marker("Camera01.Target");
    int c = sb.camera("Camera01", {50, 2, 12000}, t);
    sb.animate(c, [](int f) {
        float k = easeInOut(f / 599.0f);
        float dist = lerp(1150, 400, k), ang = lerp(75, 125, k), h = lerp(140, 330, k);
        return Pose{orbit({0, 0, 0}, dist, ang, h), {}};
    });
    sb.animate(t, [](int f) { return Pose{{0, kCentreY - 20 + 20 * smoothstep(f / 599.0f), 0}, {}}; });
    return sb.bake();
}

}  // namespace orv::scenegen
