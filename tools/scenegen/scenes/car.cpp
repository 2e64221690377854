// "car.sol": a sleek red car driving down a road at dusk, head and tail
// lights on. The body is one loft of rounded sections (glass where the
// cabin rises above the belt line), treaded tyres on six-spoke wheels
// that turn with the distance driven, reflector head lights, a soft
// shadow, markers FlareDummy01..04 at the head lights (01, 02) and tail
// lights (03, 04). Guard rails and street lights line the road. A low warm
// sun, a blue sky fill and the car's own head-light spots light it.
// Cameras, cut on the music: 0 low front, 1 side tracking, 2 wheel
// close-up pulling back, 3 chase; none passes through the roadside.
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

// Tyre picture, wrapped once round the tyre (u) and across its profile
// (v, one sidewall to the other): 26 tread blocks round the middle band
// (a count whose step the turn per frame does not alias into a stall),
// sidewalls with a raised lettering ring.
void paintTyre(TextureSink& out) {
    const int W = 256, H = 128;
    Canvas c(W, H, {0.11f, 0.11f, 0.12f});
    const int blocks = 26;
    for (int y = 0; y < H; ++y) {
        float v = y / (H - 1.0f);
        for (int x = 0; x < W; ++x) {
            float u = x / static_cast<float>(W);
            Vec3 col{0.11f, 0.11f, 0.12f};
            if (v > 0.3f && v < 0.7f) {
                // Tread: blocks with grooves, staggered across the band.
                float across = (v - 0.3f) / 0.4f;
                float shift = across < 0.5f ? 0 : 0.5f;
                float phase = u * blocks + shift;
                float f = phase - std::floor(phase);
                bool groove = f < 0.18f || std::fabs(across - 0.5f) < 0.06f;
                col = groove ? Vec3{0.03f, 0.03f, 0.035f} : Vec3{0.17f, 0.17f, 0.18f};
            } else {
                // Sidewall: smooth, a thin raised ring and lettering dashes.
                float side = v < 0.5f ? v / 0.3f : (1 - v) / 0.3f;
                if (std::fabs(side - 0.55f) < 0.03f) col = {0.2f, 0.2f, 0.21f};
                if (side > 0.62f && side < 0.78f && std::fmod(u * 40, 1.0f) < 0.55f && std::fmod(u * 4, 1.0f) < 0.45f)
                    col = {0.24f, 0.24f, 0.25f};
            }
            c.at(x, y) = col;
        }
    }
    out.jpeg("car_tyre.jpg", c, 90, false);
}

// A wheel about its own y axis (the outer face towards +y): a textured
// tyre first (its box holds the whole wheel), a dark barrel behind six
// chrome spokes that run from the hub out to the rim lip, a hub cap.
Mesh wheel(int tyreMat, int chrome, int barrel) {
    Mesh w;
    std::vector<Vec2> tyre;
    for (int i = 0; i <= 16; ++i) {
        float a = -kPi / 2 + kPi * i / 16;
        tyre.push_back({kWheelR - 8 + 8 * std::cos(a), 11 * std::sin(a)});
    }
    tyre.front() = {kWheelR - 12, -10};
    tyre.back() = {kWheelR - 12, 10};
    append(w, lathe(tyre, 32, tyreMat));
    append(w, cylinder(kWheelR - 11.5f, 2, 24, barrel), {{0, -1, 0}, {}, {1, 1, 1}});
    append(w, torus(kWheelR - 12.5f, 1.8f, 32, 8, chrome), {{0, 8, 0}, {}, {1, 1, 1}});
    const float inner = 4, outer = kWheelR - 13, len = outer - inner;
    for (int k = 0; k < 6; ++k)
        append(w, box({len, 2.5f, 4.5f}, chrome, 1, 1), {rotate(rotY(60.0f * k), Vec3{inner + len / 2, 6.5f, 0}), rotY(60.0f * k), {1, 1, 1}});
    append(w, sphere(6, 14, 7, chrome), {{0, 7, 0}, {}, {1, 0.55f, 1}});
    return w;
}

}  // namespace

BakedScene buildCar(TextureSink& out) {
    paintTyre(out);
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
    // Wheel metal: less reflection and a low ambient, so the spokes keep
    // their shading instead of burning out to one colour.
    MaterialDesc rim = reflective(tChrome, 0.55f, {0.5f, 0.5f, 0.52f});
    rim.ambient = {0.1f, 0.1f, 0.11f};
    int mRim = sb.material(rim);
    MaterialDesc tyre = reflective(tChrome, 0.07f, {0.9f, 0.9f, 0.95f}, sb.texture("car_tyre.jpg"));
    tyre.ambient = {0.25f, 0.25f, 0.27f};
    int mTyre = sb.material(tyre);
    MaterialDesc barrel = matte({0.06f, 0.06f, 0.07f}, 0.3f);
    int mBarrel = sb.material(barrel);
    MaterialDesc reflector = reflective(tChrome, 0.85f, {0.3f, 0.3f, 0.32f});
    reflector.ambient = {0.05f, 0.05f, 0.06f};
    int mReflector = sb.material(reflector);
    MaterialDesc lens = translucent({0.55f, 0.65f, 0.8f}, 0.4f, true, tGlass, 0.6f);
    int mLens = sb.material(lens);
    MaterialDesc shadow = translucent({0, 0, 0}, 0.22f, false);
    shadow.ambient = {0, 0, 0};
    int mShadow = sb.material(shadow);
    MaterialDesc head = matte({1, 1, 0.95f}, 0);
    head.ambient = {1, 0.97f, 0.9f};
    int mHead = sb.material(head);
    MaterialDesc tail = matte({1, 0.1f, 0.05f}, 0);
    tail.ambient = {0.9f, 0.05f, 0.03f};
    int mTail = sb.material(tail);
    // The road catches some of the dusk sky: a little more ambient and
    // reflection than dry asphalt, so the close shots are not black.
    MaterialDesc road = textured(tAsphalt, {0.75f, 0.72f, 0.72f}, 0.3f);
    road.reflectionMap = tChrome;
    road.reflectionAmount = 0.2f;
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
    // Guard rails with their posts (one material, so the rails' box holds
    // the posts too), and street lights: poles and arms first, then the
    // glowing lamp heads, all within the poles' box.
    Mesh rails;
    for (int s = -1; s <= 1; s += 2) {
        append(rails, box({8, 30, kRoadLen}, mRail, 3, 1, 40), {{s * 420.0f, 60, roadMid}, {}, {1, 1, 1}});
        for (int i = 0; i < 40; ++i) append(rails, box({8, 60, 10}, mRail), {{s * 420.0f, 30, 1800 - i * 500.0f}, {}, {1, 1, 1}});
    }
    int oRails = sb.object("GuardRails", rails);
    sb.place(oRails, {});
    Mesh lights;
    for (int i = 0; i < 14; ++i) {
        float z = 1500 - i * 1500.0f, s = i % 2 ? 1.0f : -1.0f;
        append(lights, cylinder(8, 700, 10, mPost), {{s * 560, 0, z}, {}, {1, 1, 1}});
        append(lights, box({200, 10, 16}, mPost, 3, 1), {{s * 470, 700, z}, {}, {1, 1, 1}});
        append(lights, box({60, 8, 14}, mLampGlow, 3, 1), {{s * 400, 692, z}, {}, {1, 1, 1}});
    }
    int oLights = sb.object("StreetLights", lights);
    sb.place(oLights, {});

    // The car: body, lights and wheels, driving along -z.
    auto carPose = [](int f) {
        float z = 600 - f * kSpeed;
        float bob = 0.8f * std::sin(f * 0.5f) + 0.5f * std::sin(f * 1.3f);
        return Pose{{0, bob, z}, normalize(rotY(90) * rotX(0.25f * std::sin(f * 0.21f)))};
    };
    Mesh body = carBody(mPaint, mGlass);
    // Head lights at the front corners: a chrome reflector bowl round a
    // small bright bulb under a clear lens; tail lights at the back,
    // bumpers; all inside the body's length.
    for (int s = -1; s <= 1; s += 2) {
        append(body, sphere(12, 14, 7, mReflector), {{208, 62, s * 58.0f}, {}, {0.55f, 0.75f, 1.6f}});
        append(body, sphere(4.5f, 10, 5, mHead), {{213, 62, s * 58.0f}, {}, {0.7f, 1, 1}});
        append(body, sphere(12.4f, 14, 7, mLens), {{209, 62, s * 58.0f}, {}, {0.58f, 0.78f, 1.62f}});
        append(body, sphere(10, 12, 6, mTail), {{-218, 74, s * 60.0f}, {}, {0.5f, 0.6f, 1.8f}});
    }
    append(body, box({14, 12, 150}, mChrome, 5, 2), {{216, 40, 0}, {}, {1, 1, 1}});
    append(body, box({14, 12, 150}, mChrome, 5, 2), {{-217, 44, 0}, {}, {1, 1, 1}});
    int oCar = sb.object("CarBody", body, -1, false);
    sb.animate(oCar, carPose);
    const char* flares[4] = {"FlareDummy01", "FlareDummy02", "FlareDummy03", "FlareDummy04"};
    const Vec3 flarePos[4] = {{222, 62, -58}, {222, 62, 58}, {-224, 74, -60}, {-224, 74, 60}};
    for (int i = 0; i < 4; ++i) {
        int d = sb.marker(flares[i], oCar);
        sb.place(d, flarePos[i]);
    }
    Mesh w = wheel(mTyre, mRim, mBarrel);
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

    // A soft shadow under the car: stacked translucent dark layers, each
    // a little smaller, darkest in the middle.
    Mesh shade;
    for (int k = 0; k < 5; ++k)
        append(shade, box({250 - 24.0f * k, 0.3f, 500 - 30.0f * k}, mShadow, 20, 2), {{0, 0.5f + 0.35f * k, 0}, {}, {1, 1, 1}});
    int oShadow = sb.object("CarShadow", shade, -1, false);
    sb.animate(oShadow, [](int f) { return Pose{{0, 0, 600 - f * kSpeed}, {}}; });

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
    // Low in front, closing in on the car (the approach stops short of it).
    sb.animate(c0, [=](int f) {
        float k = static_cast<float>(std::min(f, 130));
        return Pose{carAt(f) + Vec3{90 - k * 0.8f, 28, -760 + k * 3.2f}, {}};
    });
    sb.animate(t0, [=](int f) { return Pose{carAt(f) + Vec3{0, 70, -120}, {}}; });
    int t1 = sb.marker("Camera02.Target");
    // Side tracking: far enough out that the whole car stays in frame,
    // swinging from a rear three-quarter view to a front one; it stays
    // between the guard rail and the street lights, high enough to see the
    // wheels over the rail.
    int c1 = sb.camera("Camera02", {50, 2, 30000}, t1);
    sb.animate(c1, [=](int f) {
        float k = smoothstep((f - 75) / 187.0f);
        float a = -32 + 64 * k, dist = 545 - 25 * k;
        Vec3 c = carAt(f);
        return Pose{c + Vec3{dist * std::cos(radians(a)), 125 - 20 * k, -dist * std::sin(radians(a))}, {}};
    });
    sb.animate(t1, [=](int f) {
        float k = smoothstep((f - 75) / 187.0f);
        return Pose{carAt(f) + Vec3{0, 55, 40 - 80 * k}, {}};
    });
    int t2 = sb.marker("Camera03.Target");
    int c2 = sb.camera("Camera03", {45, 2, 30000}, t2);
    // Wheel close-up, then a pull back up and behind, inside the guard
    // rail, to show the whole car.
    sb.animate(c2, [=](int f) {
        float pull = smoothstep((f - 320) / 60.0f);
        return Pose{carAt(f) + Vec3{200 + 120 * pull, 38 + 170 * pull, -250 + 60 * std::sin(f * 0.02f) + 520 * pull}, {}};
    });
    sb.animate(t2, [=](int f) {
        float pull = smoothstep((f - 320) / 60.0f);
        return Pose{carAt(f) + Vec3{80 - 80 * pull, kWheelR + 30 * pull, -140 + 100 * pull}, {}};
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
