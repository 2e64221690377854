// "poks.sol": pop. Twenty-four glossy balls sit packed round a spiky
// chrome core and burst outward on the beat: every 20 frames from frame 5
// (the part's first frame, on its accent), each burst in its own shape
// and size, then fall back in for the next. The core spins at each burst.
// One camera moves to a new vantage for each burst, punching in on the hit.
// The set is an abstract space of its own: a sphere round everything, deep
// teal at the horizon fading to night blue, with soft out-of-focus lights.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 191;
constexpr int kFirstBeat = 5, kBeatGap = 20;
constexpr int kBalls = 24;

// Resting slot of ball i before burst n: spread over a sphere round the
// core, turned per burst.
Vec3 burstDirection(int i, int n) {
    float golden = 2.39996f;
    float y = 1 - 2 * (i + 0.5f) / kBalls;
    float r = std::sqrt(1 - y * y);
    float a = i * golden + n * 0.9f;
    Vec3 d{r * std::cos(a), y, r * std::sin(a)};
    return normalize(rotate(normalize(axisAngle({hash01(n, 1), 1, hash01(n, 2)}, n * 1.3f)), d));
}

// Where ball i flies in burst n, as a multiple of its reach: each burst
// has its own shape (a sphere, a flat spinning ring, two jets, a spiral
// arm, a burst thrown to one side) and its own size, so the nine pops
// differ.
// The space: a teal horizon band between night-blue poles, soft discs of
// out-of-focus light in the ball colours, and faint specks (u runs round
// the sphere, v from top to bottom).
Canvas paintSpace() {
    const int W = 512, H = 256;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float v = (y + 0.5f) / H;
            const float band = std::exp(-std::pow((v - 0.5f) / 0.22f, 2.0f));
            Vec3 col = lerp(Vec3{0.03f, 0.06f, 0.16f}, Vec3{0.05f, 0.36f, 0.4f}, band);
            if (hash01(x, y + 7000) > 0.996f) col += Vec3{0.5f, 0.6f, 0.6f} * hash01(x, y + 9000);
            c.at(x, y) = col;
        }
    const Vec3 tints[4] = {{1, 0.45f, 0.25f}, {1, 0.3f, 0.6f}, {0.4f, 0.9f, 1}, {1, 0.85f, 0.35f}};
    for (int k = 0; k < 45; ++k) {
        const float x = W * hash01(k, 301), y = H * (0.25f + 0.5f * hash01(k, 302)), r = 3 + 8 * hash01(k, 303);
        const Vec3 tint = tints[k % 4] * (0.2f + 0.25f * hash01(k, 304));
        for (float dx : {-static_cast<float>(W), 0.0f, static_cast<float>(W)}) {  // wrap round the seam
            const Vec3 under = tint;
            c.disc(x + dx, y, r, under, 0.5f);
            c.ring(x + dx, y, r - 1, 1.2f, tint * 1.3f);
        }
    }
    return c;
}

Vec3 burstTarget(int i, int n) {
    float u = (i + 0.5f) / kBalls;
    Quat tilt = normalize(axisAngle({hash01(n, 3) - 0.5f, 1, hash01(n, 4) - 0.5f}, n * 0.7f));
    float size = 0.8f + 0.55f * hash01(n, 5);
    Vec3 d;
    switch (n % 5) {
        case 0: d = burstDirection(i, n); break;
        case 1: {  // ring
            float a = u * 2 * kPi;
            d = Vec3{std::cos(a), 0.08f * std::sin(a * 3), std::sin(a)} * 1.15f;
            break;
        }
        case 2: {  // two jets, up and down
            float s = i % 2 ? 1.0f : -1.0f, k = (i / 2) / (kBalls / 2.0f);
            float a = i * 2.39996f;
            d = Vec3{0.3f * k * std::cos(a), s * (0.5f + 0.9f * k), 0.3f * k * std::sin(a)} * 1.2f;
            break;
        }
        case 3: {  // spiral arm
            float a = u * 3 * kPi;
            d = Vec3{std::cos(a), -0.6f + 1.2f * u, std::sin(a)} * (0.35f + 0.85f * u);
            break;
        }
        default: {  // thrown to one side, fanning out
            Vec3 s = burstDirection(i, n);
            d = normalize(s + Vec3{1.3f, 0.2f, 0}) * (0.6f + 0.6f * hash01(i, n + 40));
            break;
        }
    }
    return rotate(tilt, d) * size;
}
}  // namespace

BakedScene buildPoks(TextureSink& out) {
    out.jpeg("poks_space.jpg", paintSpace(), 92);
    SceneBuilder sb("poks.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    MaterialDesc space = textured(sb.texture("poks_space.jpg"), {0, 0, 0}, 0);
    space.ambient = {1, 1, 1};
    Mesh sky = sphere(6000, 32, 16, sb.material(space));
    flipInsideOut(sky);
    int oSky = sb.object("Space", sky, -1, false);
    sb.place(oSky, {});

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
                p = lerp(dirNow * rest, burstTarget(i, n) * reach, easeOut(t / 7));  // the pop
            } else {
                // Drift on at the edge, then fall back into the next burst's slot.
                float back = smoothstep((t - 9) / 11);
                Vec3 out = burstTarget(i, n) * reach;
                Vec3 next = burstDirection(i, n + 1);
                p = lerp(out * (1 + 0.05f * (t - 7) / 13), next * rest, back * back);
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
    // A new vantage for each burst: height, distance and the way round
    // change from beat to beat, eased between the hits, with a punch in
    // on every hit.
    KeyTrack<float> height, dist, angle;
    float a = 60;
    for (int n = 0; n * kBeatGap + kFirstBeat < kFrames + kBeatGap; ++n) {
        float beat = static_cast<float>(kFirstBeat + n * kBeatGap);
        height.add(beat, (n % 3 == 0 ? 60.0f : n % 3 == 1 ? 300.0f : -200.0f) + 60 * hash01(n, 21));
        dist.add(beat, 560 + 160 * hash01(n, 22) - 4 * n);
        angle.add(beat, a);
        a += (n % 4 == 2 ? -25.0f : 40.0f) + 20 * hash01(n, 23);
    }
    sb.animate(c, [=](int f) {
        float punch = 0;
        for (int b = kFirstBeat; b <= f; b += kBeatGap) punch = std::max(punch, 1 - (f - b) / 6.0f);
        float x = static_cast<float>(f);
        return Pose{orbit({0, 0, 0}, dist.at(x) - 60 * punch, angle.at(x), height.at(x)), {}};
    });
    sb.place(t, {});
    return sb.bake();
}

}  // namespace orv::scenegen
