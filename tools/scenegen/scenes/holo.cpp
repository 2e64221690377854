// "holo.sol": a hologram. Hundreds of small panels in one additive
// translucent material form a slowly turning shape over a projector: a
// sphere of latitude rings, each ring its own object turning at its own
// rate and tilt, so the shape shimmers as it rotates; a faint beam cone
// and scan rings rise from the emitter. The projector itself is solid and
// lit. The room is a dome of its own round everything: dark green walls
// with a faint grid, brighter towards the floor's horizon. One camera
// circles slowly and rises towards the end, where the credits finish and
// the picture fades to black.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 360;
constexpr float kCentreY = 260, kRadius = 150;

// The dome's picture (u round, v from top to bottom): deep green-black
// overhead to a lighter sea-green band at the horizon, with a faint grid of
// panel seams and a few dim lit panels.
Canvas paintDome() {
    const int W = 512, H = 256;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float v = (y + 0.5f) / H;
            Vec3 col = lerp(Vec3{0.03f, 0.07f, 0.06f}, Vec3{0.16f, 0.3f, 0.2f}, smoothstep(v / 0.52f));
            const int px = x % 32, py = y % 16;
            const int cell = (x / 32) * 31 + y / 16;
            if (hash01(cell, 77) > 0.9f && v > 0.25f && v < 0.5f) col += Vec3{0.1f, 0.16f, 0.08f};
            if (px == 0 || py == 0) col = col * 0.6f + Vec3{0.04f, 0.08f, 0.06f};
            c.at(x, y) = col;
        }
    return c;
}
}  // namespace

BakedScene buildHolo(TextureSink& out) {
    out.jpeg("holo_dome.jpg", paintDome(), 92);
    SceneBuilder sb("holo.sol", kFrames);
    sb.setAmbient({1, 1, 1});
    MaterialDesc dome = textured(sb.texture("holo_dome.jpg"), {0, 0, 0}, 0);
    dome.ambient = {1, 1, 1};
    Mesh domeMesh = sphere(5000, 40, 16, sb.material(dome));
    flipInsideOut(domeMesh);
    int oDome = sb.object("Dome", domeMesh, -1, false);
    sb.place(oDome, {});

    int tMetal = sb.texture("metal.jpg");
    int tChrome = sb.texture("chrome.jpg");
    int tConcrete = sb.texture("concrete.jpg");

    // Dim enough that the credits, added over it, stay readable where the
    // overlapping panels pile up.
    MaterialDesc holo = translucent({0.16f, 0.5f, 0.72f}, 0.34f, true);
    holo.ambient = {0.08f, 0.27f, 0.42f};
    holo.twoSided = true;
    int mHolo = sb.material(holo);
    int mBody = sb.material(reflective(tChrome, 0.35f, {0.35f, 0.37f, 0.42f}, tMetal));
    MaterialDesc emitter = matte({0.5f, 0.9f, 1}, 0);
    emitter.ambient = {0.45f, 0.85f, 1};
    int mEmitter = sb.material(emitter);
    MaterialDesc beam = translucent({0.1f, 0.35f, 0.5f}, 0.3f, true);
    beam.ambient = {0.05f, 0.18f, 0.28f};
    beam.twoSided = true;
    int mBeam = sb.material(beam);
    int mFloor = sb.material(textured(tConcrete, {0.3f, 0.32f, 0.36f}, 0.05f));

    // Floor disc and the projector.
    int oFloor = sb.object("Floor", lathe({{0, -10}, {3000, -10}, {3000, 0}, {0, 0}}, 48, mFloor, {1, 2}));
    sb.place(oFloor, {});
    std::vector<Vec2> body = {{0, 0}, {90, 0}, {92, 4}, {92, 20}, {80, 30}, {60, 36}, {56, 60}, {40, 66}, {0, 66}};
    Mesh proj = lathe(body, 40, mBody, {1, 2, 3, 4, 5, 6, 7});
    append(proj, cylinder(34, 4, 32, mEmitter), {{0, 65, 0}, {}, {1, 1, 1}});
    for (int k = 0; k < 8; ++k) append(proj, box({14, 26, 8}, mBody, 2, 1), {rotate(rotY(k * 45.0f), Vec3{88, 16, 0}), rotY(k * 45.0f), {1, 1, 1}});
    // One object per material: the emitter rises above the body's box.
    sb.objectParts("Projector", proj);
    // Beam: an open cone of light from the emitter up to the shape.
    Mesh beamMesh = lathe({{30, 0}, {110, 110}, {150, 190}}, 32, mBeam);
    int oBeam = sb.object("Beam", beamMesh, -1, false);
    sb.animate(oBeam, [](int f) { return Pose{{0, 70, 0}, rotY(f * 0.8f)}; });

    // The shape: latitude rings of small panels, each ring its own object.
    Mesh panel = box({11, 11, 2.5f}, mHolo);
    const int rings = 14;
    for (int r = 0; r < rings; ++r) {
        float lat = -kPi / 2 + kPi * (r + 0.5f) / rings;
        float rr = kRadius * std::cos(lat), y = kRadius * std::sin(lat);
        int n = std::max(6, static_cast<int>(2 * kPi * rr / 17));
        Mesh ring;
        for (int k = 0; k < n; ++k) {
            float a = 360.0f * k / n;
            Vec3 p = rotate(rotY(a), Vec3{rr, y, 0});
            Vec3 out = normalize(p);
            Vec3 side = normalize(cross(Vec3{0, 1, 0}, out));
            Quat q = fromColumns(side, cross(out, side), out);  // panel faces outward
            float s = 0.7f + 0.3f * hash01(r, k);
            append(ring, panel, {p, q, {s, s, 1}});
        }
        int o = sb.object("HoloRing" + std::to_string(r + 1), ring, -1, false);
        float rate = (r % 2 ? 1 : -1) * (0.25f + 0.35f * hash01(r, 7));
        float wob = 3 + 4 * hash01(r, 8);
        sb.animate(o, [=](int f) {
            Quat q = normalize(rotX(wob * std::sin(f * 0.03f + r)) * rotY(f * rate + r * 13));
            return Pose{{0, kCentreY + 6 * std::sin(f * 0.05f), 0}, q};
        });
    }
    // Scan rings climbing the beam.
    Mesh scan = torus(1, 0.012f, 48, 4, mHolo);
    for (int i = 0; i < 3; ++i) {
        Mesh m;
        append(m, scan, {{}, {}, {130, 130, 130}});
        int o = sb.object("ScanRing" + std::to_string(i + 1), m, -1, false);
        sb.animate(o, [=](int f) {
            float t = std::fmod(f / 90.0f + i / 3.0f, 1.0f);
            return Pose{{0, kCentreY - kRadius + 2 * kRadius * t, 0}, {}};
        });
    }

    int tC = sb.marker("Centre.Target");
    sb.place(tC, {0, 100, 0});
    int lKey = sb.light("Key", {LightKind::Directional, {0.8f, 0.85f, 1}, 0.5f}, tC);
    sb.place(lKey, {300, 600, 400});
    int lGlow = sb.light("HoloGlow", {LightKind::Point, {0.3f, 0.7f, 1}, 0.6f});
    sb.place(lGlow, {0, kCentreY, 0});
    int lLow = sb.light("Low", {LightKind::Directional, {0.6f, 0.3f, 0.8f}, 0.3f}, tC);
    sb.place(lLow, {-500, 50, -300});

    int t = sb.marker("Camera01.Target");
    int c = sb.camera("Camera01", {55, 2, 20000}, t);
    sb.animate(c, [](int f) {
        float k = smoothstep(f / 359.0f);
        return Pose{orbit({0, 0, 0}, lerp(620, 760, k), 100 + f * 0.3f, lerp(240, 420, k)), {}};
    });
    // The target sits beside the shape, on the camera's left, so the shape
    // stands in the right half of the picture, away from the credits text.
    sb.animate(t, [](int f) {
        float k = smoothstep(f / 359.0f);
        Vec3 eye = orbit({0, 0, 0}, lerp(620, 760, k), 100 + f * 0.3f, 0);
        Vec3 left = normalize(cross(Vec3{0, 1, 0}, eye));
        return Pose{Vec3{0, kCentreY - 40 + 20 * k, 0} + left * 200.0f, {}};
    });
    return sb.bake();
}

}  // namespace orv::scenegen
