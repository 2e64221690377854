// "car.sol": a sleek red car driving down a road at dusk, head and tail
// lights on. The body is one loft of rounded sections (glass where the
// cabin rises above the belt line), chrome wheels with spokes that turn
// with the distance driven, markers FlareDummy01..04 at the head lights
// (01, 02) and tail lights (03, 04). A low warm sun, a blue sky fill and
// the car's own head-light spots light it. Cameras, cut on the music:
// 0 low front, 1 side tracking, 2 wheel close-up, 3 chase.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 400;
constexpr float kSpeed = 42;        // units per frame along -z
constexpr float kHalfLen = 225, kWheelR = 33;
constexpr float kRoadLen = 22000;

// Body section at x (front at +x): bottom, top and half width.
float bodyTop(float x) {
    // hood, windscreen, roof, rear window, boot
    KeyTrack<float> t{{-225, 70}, {-200, 88}, {-150, 92}, {-95, 100}, {-40, 127}, {20, 128},
                      {75, 98}, {120, 84}, {200, 76}, {225, 62}};
    return t.at(x);
}
float beltLine(float x) { return 84 + 6 * (x < 0 ? -x / 225 : 0); }
float bodyHalfWidth(float x) {
    float s = x / kHalfLen;
    return 90 * std::pow(std::max(0.0f, 1 - std::pow(std::fabs(s), 6.0f)), 0.22f);
}

Mesh carBody(int paint, int glass) {
    const float bottom = 28;
    auto P = [&](float u, float v) {
        float x = -kHalfLen + 2 * kHalfLen * v;
        float w = bodyHalfWidth(x), top = bodyTop(x);
        float ends = std::pow(std::max(0.0f, 1 - std::pow(std::fabs(x / kHalfLen), 8.0f)), 0.25f);
        float mid = (bottom + top) / 2, half = (top - bottom) / 2 * std::max(ends, 0.02f);
        float th = u * 2 * kPi;
        float c = std::cos(th), s = std::sin(th);
        // Superellipse section, pinched towards the roof.
        float e = 0.45f;
        float zz = std::copysign(std::pow(std::fabs(c), e), c), yy = std::copysign(std::pow(std::fabs(s), e), s);
        float y = mid + half * yy;
        float taper = 1 - 0.32f * std::pow(clamp01((y - beltLine(x)) / 40), 1.5f);
        return Vec3{x, y, zz * w * taper * std::max(ends, 0.02f)};
    };
    const int nu = 40, nv = 48;
    Mesh m = gridSurface(nu, nv, P, paint, 1, 1, true);
    // Glass by grid quad, so its edges run along the grid lines: side
    // windows in an upper band of the section, windscreen and rear window
    // across the top. A quad's first corner is its lowest index.
    Mesh out;
    out.verts = m.verts;
    for (const auto& t : m.groups[0].tris) {
        uint32_t first = std::min({t.a, t.b, t.c});
        int i = static_cast<int>(first % (nu + 1)), j = static_cast<int>(first / (nu + 1));
        float s = std::sin((i + 0.5f) / nu * 2 * kPi);
        float x = -kHalfLen + 2 * kHalfLen * (j + 0.5f) / nv;
        bool side = s > 0.12f && s < 0.86f && x > -112 && x < 84;
        bool screens = s >= 0.86f && ((x > 28 && x < 88) || (x > -118 && x < -58));
        out.group(side || screens ? glass : paint).tris.push_back(t);
    }
    return out;
}

Mesh wheel(int rubber, int chrome) {
    Mesh w;
    // Tyre: rounded profile turned about the axle (y in the profile = axle).
    std::vector<Vec2> tyre;
    for (int i = 0; i <= 12; ++i) {
        float a = -kPi / 2 + kPi * i / 12;
        tyre.push_back({kWheelR - 7 + 7 * std::cos(a), 11 * std::sin(a)});
    }
    std::vector<Vec2> full = {{0, -9}, {kWheelR - 12, -9}};
    full.insert(full.end(), tyre.begin(), tyre.end());
    full.push_back({kWheelR - 12, 9});
    full.push_back({0, 9});
    Mesh t = lathe(full, 28, rubber, {1, 2, static_cast<int>(full.size()) - 3, static_cast<int>(full.size()) - 2});
    append(w, t);
    // Rim face with five spokes and a hub, on the outer side (+y).
    append(w, cylinder(kWheelR - 13, 2, 24, chrome), {{0, 8.5f, 0}, {}, {1, 1, 1}});
    for (int k = 0; k < 5; ++k)
        append(w, box({kWheelR - 14, 3, 5}, chrome, 1, 1), {{0, 11.5f, 0}, rotY(72.0f * k), {1, 1, 1}});
    append(w, box({kWheelR - 14, 3, 5}, chrome, 1, 1), {{(kWheelR - 14) / 2, 11.5f, 0}, {}, {1, 1, 1}});
    append(w, sphere(6, 10, 5, chrome), {{0, 12, 0}, {}, {1, 1, 1}});
    return w;
}

}  // namespace

BakedScene buildCar(TextureSink&) {
    SceneBuilder sb("car.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tPaint = sb.texture("carpaint.jpg");
    int tChrome = sb.texture("chromewarm.jpg");
    int tGlass = sb.texture("glass.jpg");
    int tAsphalt = sb.texture("asphalt.jpg");
    int tMetal = sb.texture("metal.jpg");

    MaterialDesc paint = reflective(tChrome, 0.35f, {0.85f, 0.8f, 0.8f}, tPaint);
    paint.ambient = {0.12f, 0.04f, 0.04f};
    int mPaint = sb.material(paint);
    MaterialDesc glass = reflective(tGlass, 0.8f, {0.05f, 0.05f, 0.07f});
    glass.ambient = {0.02f, 0.02f, 0.03f};
    int mGlass = sb.material(glass);
    int mChrome = sb.material(reflective(tChrome, 0.9f, {0.7f, 0.7f, 0.7f}));
    int mRubber = sb.material(matte({0.06f, 0.06f, 0.06f}, 0.3f));
    MaterialDesc head = matte({1, 1, 0.95f}, 0);
    head.ambient = {1, 0.97f, 0.9f};
    int mHead = sb.material(head);
    MaterialDesc tail = matte({1, 0.1f, 0.05f}, 0);
    tail.ambient = {0.9f, 0.05f, 0.03f};
    int mTail = sb.material(tail);
    MaterialDesc road = textured(tAsphalt, {0.75f, 0.72f, 0.72f}, 0.15f);
    road.reflectionMap = tChrome;
    road.reflectionAmount = 0.12f;
    int mRoad = sb.material(road);
    int mPaintLine = sb.material(matte({0.9f, 0.88f, 0.8f}, 0.3f));
    int mGround = sb.material(matte({0.12f, 0.16f, 0.1f}, 0.3f));
    int mRail = sb.material(reflective(tChrome, 0.6f, {0.55f, 0.55f, 0.55f}, tMetal));
    MaterialDesc post = matte({0.25f, 0.25f, 0.27f}, 0.2f);
    int mPost = sb.material(post);
    int mLampGlow = sb.material(head);

    // Road, verges, lane markings, guard rails and lamp posts.
    const float roadFar = -kRoadLen + 2000, roadMid = (2000 + roadFar) / 2;
    int oRoad = sb.object("Road", box({700, 10, kRoadLen}, mRoad, 0, 1, 120, 400), -1, true);
    sb.place(oRoad, {0, -5, roadMid});
    Mesh ground;
    for (int s = -1; s <= 1; s += 2) append(ground, box({8000, 10, kRoadLen}, mGround, 0, 1, 20, 1000), {{s * 4350.0f, -12, 0}, {}, {1, 1, 1}});
    int oGround = sb.object("Verges", ground);
    sb.place(oGround, {0, 0, roadMid});
    Mesh marks;
    for (int i = 0; i < 36; ++i) append(marks, box({12, 2, 300}, mPaintLine), {{0, 1, 1500 - i * 600.0f}, {}, {1, 1, 1}});
    for (int s = -1; s <= 1; s += 2) append(marks, box({10, 2, kRoadLen - 100}, mPaintLine), {{s * 320.0f, 1, roadMid - 1500 + 1500}, {}, {1, 1, 1}});
    int oMarks = sb.object("Markings", marks);
    sb.place(oMarks, {0, 0, 0});
    Mesh rails;
    for (int s = -1; s <= 1; s += 2) {
        append(rails, box({8, 30, kRoadLen}, mRail, 3, 1, 40), {{s * 420.0f, 60, roadMid}, {}, {1, 1, 1}});
        for (int i = 0; i < 40; ++i) append(rails, box({10, 60, 10}, mPost), {{s * 425.0f, 30, 1800 - i * 500.0f}, {}, {1, 1, 1}});
    }
    for (int i = 0; i < 14; ++i) {
        float z = 1500 - i * 1500.0f, s = i % 2 ? 1.0f : -1.0f;
        append(rails, cylinder(8, 700, 10, mPost), {{s * 500, 0, z}, {}, {1, 1, 1}});
        append(rails, box({150, 10, 16}, mPost, 3, 1), {{s * 440, 700, z}, {}, {1, 1, 1}});
        append(rails, box({60, 8, 24}, mLampGlow, 3, 1), {{s * 380, 692, z}, {}, {1, 1, 1}});
    }
    int oRails = sb.object("Roadside", rails);
    sb.place(oRails, {});

    // The car: body, lights and wheels, driving along -z.
    auto carPose = [](int f) {
        float z = 600 - f * kSpeed;
        float bob = 0.8f * std::sin(f * 0.5f) + 0.5f * std::sin(f * 1.3f);
        return Pose{{0, bob, z}, normalize(rotY(90) * rotX(0.25f * std::sin(f * 0.21f)))};
    };
    Mesh body = carBody(mPaint, mGlass);
    // Head lights at the front corners, tail lights at the back, bumpers.
    for (int s = -1; s <= 1; s += 2) {
        append(body, sphere(12, 12, 6, mHead), {{212, 62, s * 58.0f}, {}, {0.6f, 0.7f, 1.6f}});
        append(body, sphere(10, 12, 6, mTail), {{-218, 74, s * 60.0f}, {}, {0.5f, 0.6f, 1.8f}});
    }
    append(body, box({14, 12, 150}, mChrome, 5, 2), {{224, 40, 0}, {}, {1, 1, 1}});
    append(body, box({14, 12, 150}, mChrome, 5, 2), {{-226, 44, 0}, {}, {1, 1, 1}});
    int oCar = sb.object("CarBody", body, -1, false);
    sb.animate(oCar, carPose);
    const char* flares[4] = {"FlareDummy01", "FlareDummy02", "FlareDummy03", "FlareDummy04"};
    const Vec3 flarePos[4] = {{222, 62, -58}, {222, 62, 58}, {-224, 74, -60}, {-224, 74, 60}};
    for (int i = 0; i < 4; ++i) {
        int d = sb.marker(flares[i], oCar);
        sb.place(d, flarePos[i]);
    }
    Mesh w = wheel(mRubber, mChrome);
    const Vec3 wheelAt[4] = {{140, kWheelR, -80}, {140, kWheelR, 80}, {-140, kWheelR, -80}, {-140, kWheelR, 80}};
    for (int i = 0; i < 4; ++i) {
        // Wheel axle along its own y; turn it so y points out of the side.
        Quat side = wheelAt[i].z > 0 ? rotX(90) : rotX(-90);
        int o = sb.object("Wheel0" + std::to_string(i + 1), w, oCar, false);
        float dir = wheelAt[i].z > 0 ? -1.0f : 1.0f;
        sb.animate(o, [=](int f) {
            float ang = f * kSpeed / kWheelR * dir;
            return Pose{wheelAt[i], normalize(side * axisAngle({0, 1, 0}, ang))};
        });
    }

    // Lights: low dusk sun, sky fill, and the head-light spots.
    int tSun = sb.marker("Sun.Target");
    int lSun = sb.light("Sun", {LightKind::Directional, {1, 0.62f, 0.35f}, 1.0f}, tSun);
    sb.place(lSun, {-3000, 900, -1500});
    int lSky = sb.light("SkyFill", {LightKind::Directional, {0.35f, 0.45f, 0.75f}, 0.45f}, tSun);
    sb.place(lSky, {1500, 3000, 1000});
    for (int s = -1; s <= 1; s += 2) {
        int t = sb.marker(s < 0 ? "HeadBeamL.Target" : "HeadBeamR.Target", oCar);
        sb.place(t, {1200, 0, s * 90.0f});
        int l = sb.light(s < 0 ? "HeadBeamL" : "HeadBeamR", {LightKind::Spot, {1, 0.95f, 0.85f}, 0.9f, 20, 50}, t, oCar);
        sb.place(l, {230, 62, s * 58.0f});
    }

    // Cameras: 0 low front, 1 side tracking, 2 wheel close-up, 3 chase.
    auto carAt = [=](float f) { return Vec3{0, 0, 600 - f * kSpeed}; };
    int t0 = sb.marker("Camera01.Target");
    int c0 = sb.camera("Camera01", {50, 2, 30000}, t0);
    sb.animate(c0, [=](int f) { return Pose{carAt(f) + Vec3{90 - f * 0.8f, 28, -760 + f * 3.2f}, {}}; });
    sb.animate(t0, [=](int f) { return Pose{carAt(f) + Vec3{0, 70, -120}, {}}; });
    int t1 = sb.marker("Camera02.Target");
    int c1 = sb.camera("Camera02", {48, 2, 30000}, t1);
    sb.animate(c1, [=](int f) {
        float a = -30 + 55 * smoothstep((f - 75) / 187.0f);
        Vec3 c = carAt(f);
        return Pose{c + Vec3{370 * std::cos(radians(a)), 85, -370 * std::sin(radians(a))}, {}};
    });
    sb.animate(t1, [=](int f) { return Pose{carAt(f) + Vec3{0, 60, 0}, {}}; });
    int t2 = sb.marker("Camera03.Target");
    int c2 = sb.camera("Camera03", {45, 2, 30000}, t2);
    sb.animate(c2, [=](int f) {
        float pull = smoothstep((f - 320) / 60.0f);
        return Pose{carAt(f) + Vec3{200 + 350 * pull, 38 + 40 * pull, -250 + 60 * std::sin(f * 0.02f) + 300 * pull}, {}};
    });
    sb.animate(t2, [=](int f) {
        float pull = smoothstep((f - 320) / 60.0f);
        return Pose{carAt(f) + Vec3{80, kWheelR, -140 + 140 * pull}, {}};
    });
    int t3 = sb.marker("Camera04.Target");
    int c3 = sb.camera("Camera04", {58, 2, 30000}, t3);
    sb.animate(c3, [=](int f) {
        float sway = 60 * std::sin(f * 0.03f);
        return Pose{carAt(f) + Vec3{sway, 170, 760}, {}};
    });
    sb.animate(t3, [=](int f) { return Pose{carAt(f) + Vec3{0, 70, -350}, {}}; });
    return sb.bake();
}

}  // namespace orv::scenegen
