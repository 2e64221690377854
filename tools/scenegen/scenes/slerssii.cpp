// "slerssii.sol": abstract liquid in a dark studio. Lumpy mercury-like
// blobs drift on orbits that bring them close without ever cutting into
// one another (they are pushed apart where they would touch), inside two
// clear shells that show only a bright rim where they turn away from the
// eye; small droplets circle them. The studio is a dark sphere round it
// all, a gradient with soft light panels. Two cameras: 0 a descending
// crane sweeping round the group, 1 a closer, lower orbit through it.
#include <algorithm>
#include <array>
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 290;
constexpr int kBlobs = 5;
// The farthest a blob's surface reaches from its centre, as a share of its
// radius (the sum of its lobes' heights).
constexpr float kBlobReach = 1.32f;

float fract(float v) { return v - std::floor(v); }

// The studio: a dark gradient from a black floor to deep violet overhead,
// a low glow at the horizon and soft light panels, cool and warm, round
// the walls (u runs round the sphere, v from top to bottom).
Canvas paintStudio() {
    const int W = 256, H = 128;
    Canvas c(W, H);
    struct Panel { float u, v, hw, hh; Vec3 colour; };
    const Panel panels[] = {{0.08f, 0.4f, 0.035f, 0.12f, {0.55f, 0.75f, 1}}, {0.37f, 0.33f, 0.05f, 0.09f, {1, 0.8f, 0.6f}},
                            {0.62f, 0.42f, 0.03f, 0.14f, {0.9f, 0.45f, 0.85f}}, {0.86f, 0.36f, 0.045f, 0.1f, {0.5f, 0.9f, 0.85f}}};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            Vec3 col = lerp(Vec3{0.1f, 0.06f, 0.2f}, Vec3{0.015f, 0.015f, 0.025f}, smoothstep((v - 0.3f) / 0.5f));
            col += Vec3{0.12f, 0.06f, 0.1f} * std::exp(-std::pow((v - 0.55f) / 0.05f, 2.0f));
            for (const Panel& p : panels) {
                const float du = std::fabs(fract(u - p.u + 0.5f) - 0.5f) / p.hw, dv = std::fabs(v - p.v) / p.hh;
                const float inside = clamp01((1.15f - std::max(du, dv)) / 0.3f);
                col += p.colour * (0.85f * inside + 0.12f * std::exp(-(du * du + dv * dv) * 0.4f));
            }
            c.at(x, y) = col;
        }
    return c;
}

// A shell's rim, as a sphere map: black where the surface faces the eye,
// rising to `colour` where it turns edge-on.
Canvas paintRim(Vec3 colour) {
    const int S = 128;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float dx = (x + 0.5f) / S * 2 - 1, dy = (y + 0.5f) / S * 2 - 1;
            const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            c.at(x, y) = colour * std::pow(smoothstep((r - 0.55f) / 0.45f), 1.5f);
        }
    return c;
}

// A sphere pushed in and out by a few smooth lobes.
Mesh blob(float radius, int seed, int material) {
    float ph[6];
    for (int i = 0; i < 6; ++i) ph[i] = hash01(seed, i) * 6.28f;
    auto P = [&](float u, float v) {
        float th = u * 2 * kPi, phi = -kPi / 2 + v * kPi;
        Vec3 d{std::cos(phi) * std::cos(th), std::sin(phi), -std::cos(phi) * std::sin(th)};
        float r = radius * (1 + 0.16f * std::sin(3 * d.x + ph[0]) * std::cos(2 * d.y + ph[1]) +
                            0.1f * std::sin(4 * d.z + ph[2] + 2 * d.x) + 0.06f * std::cos(5 * d.y + ph[3]));
        return d * r;
    };
    return gridSurface(28, 18, P, material, 2, 1, false);
}
}  // namespace

BakedScene buildSlerssii(TextureSink& out) {
    out.jpeg("slerssii_studio.jpg", paintStudio(), 92);
    out.jpeg("slerssii_rimcool.jpg", paintRim({0.45f, 0.85f, 1}), 92);
    out.jpeg("slerssii_rimwarm.jpg", paintRim({1, 0.45f, 0.8f}), 92);
    SceneBuilder sb("slerssii.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tChrome = sb.texture("chrome.jpg");
    int tWarm = sb.texture("chromewarm.jpg");
    int tStudio = sb.texture("slerssii_studio.jpg");
    int tRimCool = sb.texture("slerssii_rimcool.jpg");
    int tRimWarm = sb.texture("slerssii_rimwarm.jpg");

    MaterialDesc mercury = reflective(tChrome, 0.8f, {0.7f, 0.75f, 0.85f});
    mercury.ambient = {0.04f, 0.04f, 0.06f};
    int mMercury = sb.material(mercury);
    MaterialDesc copper = reflective(tWarm, 0.75f, {0.9f, 0.5f, 0.3f});
    copper.ambient = {0.06f, 0.03f, 0.02f};
    int mCopper = sb.material(copper);
    // Clear shells: added to the picture, and only their rim (from the
    // sphere map) adds anything.
    auto rimShell = [&](int rim, float opacity) {
        MaterialDesc m = translucent({0, 0, 0}, opacity, true, rim, 1);
        m.ambient = {0, 0, 0};
        return sb.material(m);
    };
    int mShell = rimShell(tRimCool, 0.9f);
    int mGlow = rimShell(tRimWarm, 0.8f);
    MaterialDesc studio = textured(tStudio, {0, 0, 0}, 0);
    studio.ambient = {1, 1, 1};
    int mStudio = sb.material(studio);

    // The studio round everything.
    Mesh room = sphere(5000, 32, 16, mStudio);
    flipInsideOut(room);
    int oRoom = sb.object("Studio", room, -1, false);
    sb.place(oRoom, {});

    // Blobs on Lissajous paths that cross near the middle; where two would
    // touch, both are pushed apart along the line between them, so they
    // brush past each other and never show a seam.
    struct Orbit { Vec3 amp, rate, phase; };
    float radius[kBlobs];
    std::vector<std::array<Vec3, kBlobs>> at(static_cast<size_t>(kFrames));
    for (int i = 0; i < kBlobs; ++i) {
        radius[i] = 55 + 25 * hash01(i, 1);
        Orbit ob{{110 + 40 * hash01(i, 2), 70 + 30 * hash01(i, 3), 110 + 40 * hash01(i, 4)},
                 {0.011f + 0.006f * hash01(i, 5), 0.017f + 0.008f * hash01(i, 6), 0.013f + 0.006f * hash01(i, 7)},
                 {hash01(i, 8) * 6.28f, hash01(i, 9) * 6.28f, hash01(i, 10) * 6.28f}};
        for (int f = 0; f < kFrames; ++f)
            at[static_cast<size_t>(f)][static_cast<size_t>(i)] =
                Vec3{ob.amp.x * std::sin(f * ob.rate.x + ob.phase.x), ob.amp.y * std::sin(f * ob.rate.y + ob.phase.y),
                     ob.amp.z * std::cos(f * ob.rate.z + ob.phase.z)};
    }
    for (auto& frame : at)
        for (int pass = 0; pass < 8; ++pass)
            for (int i = 0; i < kBlobs; ++i)
                for (int j = i + 1; j < kBlobs; ++j) {
                    Vec3 d = frame[static_cast<size_t>(j)] - frame[static_cast<size_t>(i)];
                    float gap = length(d), need = kBlobReach * (radius[i] + radius[j]) + 4;
                    if (gap >= need) continue;
                    Vec3 push = (gap > 1e-3f ? d * (1 / gap) : Vec3{1, 0, 0}) * ((need - gap) * 0.5f);
                    frame[static_cast<size_t>(i)] = frame[static_cast<size_t>(i)] - push;
                    frame[static_cast<size_t>(j)] = frame[static_cast<size_t>(j)] + push;
                }
    for (int i = 0; i < kBlobs; ++i) {
        int o = sb.object("Blob0" + std::to_string(i + 1), blob(radius[i], i, i % 2 ? mCopper : mMercury));
        sb.animate(o, [=](int f) {
            Quat q = normalize(axisAngle({hash01(i, 11) - 0.5f, 1, hash01(i, 12) - 0.5f}, f * 0.01f + i));
            return Pose{at[static_cast<size_t>(std::clamp(f, 0, kFrames - 1))][static_cast<size_t>(i)], q};
        });
    }
    // Small droplets circling.
    Mesh drop = sphere(9, 12, 8, mMercury);
    for (int i = 0; i < 3; ++i) {
        int o = sb.object("Drop0" + std::to_string(i + 1), drop);
        sb.animate(o, [=](int f) {
            float a = f * (1.1f + 0.3f * i) + i * 120;
            return Pose{orbit({0, 0, 0}, 230 + 30 * i, a, 60 * std::sin(f * 0.03f + i)), {}};
        });
    }
    // Shells: a cool rim and a warm one inside it, turning.
    Mesh outer = blob(300, 17, mShell);
    int oShell = sb.object("Shell", outer, -1, true);
    sb.animate(oShell, [](int f) { return Pose{{}, normalize(rotY(-f * 0.25f) * rotX(f * 0.08f))}; });
    Mesh inner = blob(210, 23, mGlow);
    int oGlow = sb.object("GlowShell", inner, -1, true);
    sb.animate(oGlow, [](int f) { return Pose{{}, normalize(rotY(f * 0.4f) * rotZ(20))}; });

    // Lights: a warm key and a cool counter light.
    int tC = sb.marker("Centre.Target");
    int lKey = sb.light("Key", {LightKind::Directional, {1, 0.85f, 0.7f}, 0.9f}, tC);
    sb.place(lKey, {500, 600, 400});
    int lBack = sb.light("Counter", {LightKind::Directional, {0.4f, 0.5f, 1.0f}, 0.7f}, tC);
    sb.place(lBack, {-600, -200, -400});

    // Camera 0: a sweeping orbit in from a distance; camera 1: a closer orbit.
    int t0 = sb.marker("Camera01.Target");
    int c0 = sb.camera("Camera01", {55, 2, 20000}, t0);
    // A descending crane round the group: in from far above to the shell's
    // edge at its level, sweeping a third of the way round.
    sb.animate(c0, [](int f) {
        float k = easeInOut(f / 184.0f);
        return Pose{orbit({0, 0, 0}, lerp(820, 450, k), 10 + 250 * k + 0.3f * f, lerp(330, -30, k)), {}};
    });
    sb.animate(t0, [](int f) {
        float k = easeInOut(f / 184.0f);
        return Pose{{40 * (1 - k), -30 + 40 * k + 10 * std::sin(f * 0.02f), 0}, {}};
    });
    sb.roll(c0, [](int f) { return radians(-6 * easeInOut(f / 184.0f)); });
    int t1 = sb.marker("Camera02.Target");
    int c1 = sb.camera("Camera02", {62, 2, 20000}, t1);
    sb.animate(c1, [](int f) { return Pose{orbit({0, 0, 0}, 420 + 60 * std::sin(f * 0.02f), 200 - f * 1.2f, -60 + f * 0.3f), {}}; });
    sb.animate(t1, [](int f) { return Pose{{30 * std::sin(f * 0.02f), 0, 20 * std::cos(f * 0.015f)}, {}}; });
    sb.roll(c1, [](int f) { return radians(8 * std::sin(f * 0.012f)); });
    return sb.bake();
}

}  // namespace orv::scenegen
