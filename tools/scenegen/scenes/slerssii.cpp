// "slerssii.sol": abstract liquid. Lumpy mercury-like blobs drift on slow
// orbits through one another, so they seem to merge and part, wrapped in
// large translucent shells (one blended, one additive) that turn the other
// way; small droplets circle them. Two cameras: 0 a descending crane
// round the group, 1 a closer, lower drift through the group.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 290;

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

BakedScene buildSlerssii(TextureSink&) {
    SceneBuilder sb("slerssii.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tChrome = sb.texture("chrome.jpg");
    int tWarm = sb.texture("chromewarm.jpg");
    int tGlass = sb.texture("glass.jpg");
    int tDetail = sb.texture("detail.jpg");

    MaterialDesc mercury = reflective(tChrome, 0.8f, {0.7f, 0.75f, 0.85f});
    mercury.ambient = {0.04f, 0.04f, 0.06f};
    int mMercury = sb.material(mercury);
    MaterialDesc copper = reflective(tWarm, 0.75f, {0.9f, 0.5f, 0.3f});
    copper.ambient = {0.06f, 0.03f, 0.02f};
    int mCopper = sb.material(copper);
    MaterialDesc shell = translucent({0.4f, 0.6f, 1.0f}, 0.3f, false, tGlass, 0.5f);
    shell.ambient = {0.05f, 0.08f, 0.15f};
    int mShell = sb.material(shell);
    MaterialDesc glow = translucent({1.0f, 0.4f, 0.7f}, 0.35f, true);
    glow.detailMap = tDetail;
    glow.detailAmount = 0.5f;
    glow.ambient = {0.08f, 0.02f, 0.05f};
    int mGlow = sb.material(glow);

    // Blobs on slow Lissajous paths that cross near the middle.
    struct Orbit { Vec3 amp, rate, phase; };
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        float r = 55 + 25 * hash01(i, 1);
        int o = sb.object("Blob0" + std::to_string(i + 1), blob(r, i, i % 2 ? mCopper : mMercury));
        Orbit ob{{110 + 40 * hash01(i, 2), 70 + 30 * hash01(i, 3), 110 + 40 * hash01(i, 4)},
                 {0.011f + 0.006f * hash01(i, 5), 0.017f + 0.008f * hash01(i, 6), 0.013f + 0.006f * hash01(i, 7)},
                 {hash01(i, 8) * 6.28f, hash01(i, 9) * 6.28f, hash01(i, 10) * 6.28f}};
        sb.animate(o, [=](int f) {
            Vec3 p{ob.amp.x * std::sin(f * ob.rate.x + ob.phase.x), ob.amp.y * std::sin(f * ob.rate.y + ob.phase.y),
                   ob.amp.z * std::cos(f * ob.rate.z + ob.phase.z)};
            Quat q = normalize(axisAngle({hash01(i, 11) - 0.5f, 1, hash01(i, 12) - 0.5f}, f * 0.01f + i));
            return Pose{p, q};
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
    // Shells: a blended glass skin and an additive glow skin, turning.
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

    // Camera 0: slow orbit at a distance; camera 1: a closer drift.
    int t0 = sb.marker("Camera01.Target");
    int c0 = sb.camera("Camera01", {55, 2, 20000}, t0);
    // A descending crane round the group: in from far above to the shell's
    // edge at its level, sweeping a third of the way round.
    sb.animate(c0, [](int f) {
        float k = easeInOut(f / 184.0f);
        return Pose{orbit({0, 0, 0}, lerp(820, 450, k), 10 + 115 * k, lerp(330, -30, k)), {}};
    });
    sb.animate(t0, [](int f) {
        float k = easeInOut(f / 184.0f);
        return Pose{{40 * (1 - k), -30 + 40 * k + 10 * std::sin(f * 0.02f), 0}, {}};
    });
    sb.roll(c0, [](int f) { return radians(-6 * easeInOut(f / 184.0f)); });
    int t1 = sb.marker("Camera02.Target");
    int c1 = sb.camera("Camera02", {62, 2, 20000}, t1);
    sb.animate(c1, [](int f) { return Pose{orbit({0, 0, 0}, 420 + 60 * std::sin(f * 0.01f), 200 - f * 0.35f, -60 + f * 0.3f), {}}; });
    sb.animate(t1, [](int f) { return Pose{{30 * std::sin(f * 0.02f), 0, 20 * std::cos(f * 0.015f)}, {}}; });
    sb.roll(c1, [](int f) { return radians(8 * std::sin(f * 0.012f)); });
    return sb.bake();
}

}  // namespace orv::scenegen
