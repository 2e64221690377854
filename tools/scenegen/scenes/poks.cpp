// "poks.sol": pop. Twenty-four glossy balls sit packed round a spiky
// chrome core and burst outward on the beat: every 20 frames from frame 5
// (the part's first frame, on its accent), each burst in new directions,
// then fall back in for the next. The core spins at each burst. One
// camera orbits, nudged towards the burst on every hit.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 191;
constexpr int kFirstBeat = 5, kBeatGap = 20;
constexpr int kBalls = 24;

// Unit direction of ball i in burst n: spread over a sphere, turned per burst.
Vec3 burstDirection(int i, int n) {
    float golden = 2.39996f;
    float y = 1 - 2 * (i + 0.5f) / kBalls;
    float r = std::sqrt(1 - y * y);
    float a = i * golden + n * 0.9f;
    Vec3 d{r * std::cos(a), y, r * std::sin(a)};
    return normalize(rotate(normalize(axisAngle({hash01(n, 1), 1, hash01(n, 2)}, n * 1.3f)), d));
}
}  // namespace

BakedScene buildPoks(TextureSink&) {
    SceneBuilder sb("poks.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tChrome = sb.texture("chrome.jpg");
    int tPlastic = sb.texture("plastic.jpg");
    int tWarm = sb.texture("chromewarm.jpg");

    const Vec3 palette[5] = {{1, 0.25f, 0.45f}, {1, 0.75f, 0.1f}, {0.2f, 0.75f, 1}, {0.45f, 1, 0.35f}, {0.7f, 0.35f, 1}};
    int mBall[5];
    for (int k = 0; k < 5; ++k) {
        MaterialDesc m = reflective(tChrome, 0.22f, palette[k], tPlastic);
        m.ambient = palette[k] * 0.18f;
        mBall[k] = sb.material(m);
    }
    MaterialDesc core = reflective(tWarm, 0.85f, {0.8f, 0.75f, 0.7f});
    core.ambient = {0.05f, 0.04f, 0.03f};
    int mCore = sb.material(core);

    // The core: a sphere with cone spikes along the burst directions.
    Mesh coreMesh = sphere(50, 28, 14, mCore);
    Mesh spike = cone(12, 45, 10, mCore);
    for (int i = 0; i < 14; ++i) {
        Vec3 d = burstDirection(i * kBalls / 14, 0);
        Vec3 side = normalize(cross(d, std::fabs(d.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
        Quat q = fromColumns(side, d, cross(side, d));
        append(coreMesh, spike, {d * 44.0f, q, {1, 1, 1}});
    }
    int oCore = sb.object("Core", coreMesh);
    sb.animate(oCore, [](int f) {
        float spin = 0;
        for (int b = kFirstBeat; b <= f; b += kBeatGap) spin += 90 * easeOut((f - b) / 8.0f);
        return Pose{{}, normalize(rotY(spin + f * 0.5f) * rotX(spin * 0.4f))};
    });

    Mesh ball = sphere(1, 22, 12, 0);
    for (int i = 0; i < kBalls; ++i) {
        float r = 20 + 16 * hash01(i, 3);
        Mesh m;
        append(m, ball, {{}, {}, {r, r, r}});
        setMaterial(m, mBall[i % 5]);
        int o = sb.object("Ball" + std::to_string(i + 1), m);
        float reach = 260 + 160 * hash01(i, 4);
        float rest = 62 + r;
        sb.animate(o, [=](int f) {
            // Which burst we are in and how far through it.
            int n = f < kFirstBeat ? -1 : (f - kFirstBeat) / kBeatGap;
            float t = n < 0 ? 1.0f : static_cast<float>(f - kFirstBeat - n * kBeatGap);
            Vec3 dirNow = burstDirection(i, std::max(n, 0));
            Vec3 p;
            if (n < 0) {
                p = dirNow * rest;  // packed round the core, waiting
            } else if (t < 7) {
                p = dirNow * lerp(rest, reach, easeOut(t / 7));  // the pop
            } else {
                // Float at the edge, then fall back into the next burst's slot.
                float back = smoothstep((t - 9) / 11);
                Vec3 next = burstDirection(i, n + 1);
                p = lerp(dirNow * (reach + 12 * (t - 7) / 13), next * rest, back * back);
            }
            Quat q = axisAngle({hash01(i, 5), 1, hash01(i, 6)}, f * 0.08f);
            return Pose{p, q};
        });
    }

    int tC = sb.marker("Centre.Target");
    int lKey = sb.light("Key", {LightKind::Directional, {1, 0.95f, 0.9f}, 0.9f}, tC);
    sb.place(lKey, {400, 700, 500});
    int lRim = sb.light("Rim", {LightKind::Directional, {0.5f, 0.6f, 1}, 0.6f}, tC);
    sb.place(lRim, {-500, 100, -600});
    int lWarm = sb.light("Warm", {LightKind::Point, {1, 0.6f, 0.3f}, 0.3f});
    sb.place(lWarm, {-300, -400, 300});

    int t = sb.marker("Camera01.Target");
    int c = sb.camera("Camera01", {58, 2, 20000}, t);
    sb.animate(c, [](int f) {
        float punch = 0;
        for (int b = kFirstBeat; b <= f; b += kBeatGap) punch = std::max(punch, 1 - (f - b) / 6.0f);
        float dist = 640 - f * 0.7f - 50 * punch;
        return Pose{orbit({0, 0, 0}, dist, 60 + f * 0.45f, 120 * std::sin(f * 0.012f) + 60), {}};
    });
    sb.place(t, {});
    return sb.bake();
}

}  // namespace orv::scenegen
