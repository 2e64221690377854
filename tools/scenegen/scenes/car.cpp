// "car.sol": a sleek red car driving down a road at dusk, head and tail
// lights on. The body is one loft of rounded sections (glass where the
// cabin rises above the belt line) whose underside rises into an arch over
// each wheel, a dark floor pan and wheel wells between the wheels, painted
// shut lines; tyres on alloy wheels that turn with the distance driven,
// drawn as a spinning wheel looks on film (a blurred disc: at 73 degrees a
// frame any spoke or tread block would strobe), reflector head lights, one
// soft footprint shadow, markers FlareDummy01..04 at the head lights (01,
// 02) and tail lights (03, 04). Guard rails and street lights line the road. A low warm
// sun, a blue sky fill and the car's own head-light spots light it.
// Cameras, cut on the music: 0 low front, 1 side tracking, 2 wheel
// close-up pulling back, 3 chase; none passes through the roadside.
#include <array>
#include <cmath>

#include "kit/contact_shadow.h"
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
    KeyTrack<float> t{{-225, 70}, {-200, 88}, {-150, 94}, {-95, 100}, {-40, 127}, {20, 128},
                      {75, 98}, {120, 90}, {165, 88}, {205, 78}, {225, 62}};
    return t.at(x);
}
constexpr float kWheelX = 140, kArchR = 41;
// Underside of the body: the sill line, rising into a round arch over each
// wheel (centred on the axle, kArchR across: 8 units clear of the tyre).
float bodyBottom(float x) {
    float b = 28;
    for (float wx : {kWheelX, -kWheelX}) {
        float d = x - wx;
        if (std::fabs(d) < kArchR) b = std::max(b, kWheelR + std::sqrt(kArchR * kArchR - d * d));
    }
    return b;
}
float beltLine(float x) { return 84 + 6 * (x < 0 ? -x / 225 : 0); }
float bodyHalfWidth(float x) {
    float s = x / kHalfLen;
    return 90 * std::pow(std::max(0.0f, 1 - std::pow(std::fabs(s), 6.0f)), 0.22f);
}

Mesh carBody(int paint, int glass) {
    auto P = [&](float u, float v) {
        float x = -kHalfLen + 2 * kHalfLen * v;
        float w = bodyHalfWidth(x), top = bodyTop(x), bottom = bodyBottom(x);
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
    // Rows about 3.5 units apart, so each arch is a round curve.
    const int nu = 40, nv = 128;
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

// Body paint, wrapped once round the section (u, from the +z side over the
// roof) and along the length (v, tail to nose; rows run nose to tail, as
// the engine reads v upwards): deep red metallic with fine flakes, and
// dark shut lines where the doors, bonnet and boot lid meet the body.
void paintBody(TextureSink& out) {
    const int W = 256, H = 512;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float flake = hash01(x, y + 7919);
            float tone = 0.92f + 0.1f * hash01(x / 4, y / 4 + 31);
            Vec3 col = Vec3{0.55f, 0.045f, 0.06f} * tone;
            if (flake > 0.94f) col = col + Vec3{0.35f, 0.16f, 0.14f} * ((flake - 0.94f) * 16);
            c.at(x, y) = col;
        }
    auto row = [&](float bodyX) { return (1 - (bodyX + kHalfLen) / (2 * kHalfLen)) * H; };
    auto col = [&](float u) { return u * W; };
    const Vec3 seam{0.06f, 0.01f, 0.01f};
    // Side of the section, below the windows and above the sill: u in
    // -0.14..0.015 on +z, 0.485..0.64 on -z.
    for (float side : {0.0f, 0.5f}) {
        float u0 = side == 0 ? -0.14f : 0.485f, u1 = side == 0 ? 0.015f : 0.64f;
        for (float door : {-110.0f, 80.0f}) {
            float y = row(door);
            for (float u = u0; u < u1; u += 0.002f) {
                float uu = u < 0 ? u + 1 : u;
                c.rect(col(uu) - 0.6f, y - 1.1f, col(uu) + 0.6f, y + 1.1f, seam);
            }
        }
        // Door handle: a short chrome-grey bar behind the front shut line.
        float hu = side == 0 ? 0.99f : 0.51f;
        c.rect(col(hu) - 2, row(58) - 7, col(hu) + 2, row(58) + 7, {0.5f, 0.48f, 0.48f});
    }
    // Bonnet and boot lid: lines across the top from one side to the other.
    for (float lid : {110.0f, -165.0f})
        c.rect(col(0.02f), row(lid) - 1.1f, col(0.48f), row(lid) + 1.1f, seam);
    out.jpeg("car_body.jpg", c, 92, false);
}

// Tyre picture, wrapped once round the tyre (u) and across its profile
// (v, one sidewall to the other): circumferential grooves across a blurred
// tread (blocks would strobe at the wheel's turn per frame), plain
// sidewalls with a raised ring.
void paintTyre(TextureSink& out) {
    const int W = 256, H = 128;
    Canvas c(W, H, {0.11f, 0.11f, 0.12f});
    for (int y = 0; y < H; ++y) {
        float v = y / (H - 1.0f);
        for (int x = 0; x < W; ++x) {
            Vec3 col{0.11f, 0.11f, 0.12f};
            if (v > 0.3f && v < 0.7f) {
                // Tread: the blocks smeared into a band, split by grooves.
                float across = (v - 0.3f) / 0.4f;
                bool groove = std::fabs(across - 0.5f) < 0.06f || std::fabs(across - 0.2f) < 0.03f ||
                              std::fabs(across - 0.8f) < 0.03f;
                col = groove ? Vec3{0.03f, 0.03f, 0.035f} : Vec3{0.13f, 0.13f, 0.14f};
            } else {
                float side = v < 0.5f ? v / 0.3f : (1 - v) / 0.3f;
                if (std::fabs(side - 0.55f) < 0.03f) col = {0.2f, 0.2f, 0.21f};
            }
            c.at(x, y) = col;
        }
    }
    out.jpeg("car_tyre.jpg", c, 90, false);
}

// A wheel about its own y axis (the outer face towards +y): a textured
// tyre first (its box holds the whole wheel), a dark barrel, and the face
// of a six-spoke alloy as it looks spinning: concentric bands whose shade
// is the share of spoke metal at that radius (light near the hub where the
// spokes crowd, darker towards the rim), a chrome rim lip and hub cap.
Mesh wheel(int tyreMat, int chrome, int barrel, const std::array<int, 3>& blur) {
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
    // Bands from the rim inwards (a profile running towards the axis faces
    // +y), dished a little towards the hub.
    const float edges[4] = {kWheelR - 12.5f, 15.5f, 10, 5};
    for (int b = 0; b < 3; ++b) {
        std::vector<Vec2> band;
        for (int i = 0; i <= 4; ++i) {
            float r = edges[b] + (edges[b + 1] - edges[b]) * i / 4;
            band.push_back({r, 5.5f + 1.6f * (1 - r / edges[0])});
        }
        append(w, lathe(band, 32, blur[b]));
    }
    append(w, sphere(6, 14, 7, chrome), {{0, 7, 0}, {}, {1, 0.55f, 1}});
    return w;
}

}  // namespace

BakedScene buildCar(TextureSink& out) {
    paintBody(out);
    paintTyre(out);
    SceneBuilder sb("car.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tPaint = sb.texture("car_body.jpg");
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
    // The spinning spokes: metal shades by the share of spoke at a radius.
    std::array<int, 3> mBlur;
    const float blurShade[3] = {0.3f, 0.4f, 0.55f};
    for (int b = 0; b < 3; ++b) {
        MaterialDesc m = reflective(tChrome, 0.25f + 0.1f * b, Vec3{1, 1, 1.04f} * blurShade[b]);
        m.ambient = Vec3{1, 1, 1.04f} * (0.1f + 0.12f * b);
        mBlur[b] = sb.material(m);
    }
    // Floor pan and wheel wells: what the arches show behind the wheels.
    MaterialDesc well = matte({0.04f, 0.04f, 0.045f}, 0.5f);
    int mWell = sb.material(well);
    MaterialDesc reflector = reflective(tChrome, 0.85f, {0.3f, 0.3f, 0.32f});
    reflector.ambient = {0.05f, 0.05f, 0.06f};
    int mReflector = sb.material(reflector);
    MaterialDesc lens = translucent({0.55f, 0.65f, 0.8f}, 0.4f, true, tGlass, 0.6f);
    int mLens = sb.material(lens);
    MaterialDesc head = matte({1, 1, 0.95f}, 0);
    head.ambient = {1, 0.97f, 0.9f};
    int mHead = sb.material(head);
    MaterialDesc tail = matte({1, 0.1f, 0.05f}, 0);
    tail.ambient = {0.9f, 0.05f, 0.03f};
    int mTail = sb.material(tail);
    // The road catches a little of the dusk sky and more light than dry
    // asphalt, so the close shots are not black; mostly lit rather than
    // reflected, so the car's shadow can take the light away.
    MaterialDesc road = textured(tAsphalt, {1.0f, 0.96f, 0.96f}, 0.55f);
    road.reflectionMap = tChrome;
    road.reflectionAmount = 0.08f;
    int mRoad = sb.material(road);
    // One soft footprint under the car, carrying the road's own colour.
    Footprint print{92, 226, 50, 8, 64};
    out.jpeg("car_shadow.jpg", shadowBlobPicture(print, 128, 256), 95, false);
    // The road's reflection of the sky is part of its look from every
    // angle: the decal reflects it too.
    MaterialDesc shadow = shadowMaterial(road, {0.2f, 0.2f, 0.21f}, sb.texture("car_shadow.jpg"), 0.95f);
    shadow.reflectionMap = road.reflectionMap;
    shadow.reflectionAmount = road.reflectionAmount;
    int mShadow = sb.material(shadow);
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
    // Floor pan between the wheels (inside their inner faces) and up into
    // the arches, closing the body from below.
    append(body, box({390, 56, 128}, mWell, 4, 1), {{0, 50, 0}, {}, {1, 1, 1}});
    int oCar = sb.object("CarBody", body, -1, false);
    sb.animate(oCar, carPose);
    const char* flares[4] = {"FlareDummy01", "FlareDummy02", "FlareDummy03", "FlareDummy04"};
    const Vec3 flarePos[4] = {{222, 62, -58}, {222, 62, 58}, {-224, 74, -60}, {-224, 74, 60}};
    for (int i = 0; i < 4; ++i) {
        int d = sb.marker(flares[i], oCar);
        sb.place(d, flarePos[i]);
    }
    Mesh w = wheel(mTyre, mRim, mBarrel, mBlur);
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

    // The footprint shadow follows the car just above the road.
    int oShadow = sb.object("CarShadow", shadowDecal(print, 24, mShadow), -1, false);
    sb.animate(oShadow, [](int f) { return Pose{{0, 0.6f, 600 - f * kSpeed}, {}}; });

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
