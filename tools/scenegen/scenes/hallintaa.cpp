// "hallintaa.sol": a control room. A curved bank of consoles with sloped,
// glowing screens faces a wall of monitors, each showing one of several
// displays (painted here); levers on the desks rock back and forth, a
// radar sweep turns on the big screen and a glow layer
// (additive) lies over every screen. The floor is raised-floor tiles. Ceiling light strips and a cool
// overhead light; the scene ambient is white so screen and strip
// materials glow by their ambient colour. One camera pushes slowly in.
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 200;
constexpr float kHalfX = 700, kHalfZ = 600, kHeight = 340;

// Screen pictures, so the monitors show different displays: a scrolling-
// style line chart, a map grid with contacts, bar meters, text rows and an
// oscilloscope trace. Phosphor colours on dark glass, with scan lines.
// The floor: dark blue-grey raised-floor tiles, two by two, flecked like
// terrazzo, with pale seams.
void paintFloor(TextureSink& out) {
    const int S = 256;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const int tile = (x / 128) + 2 * (y / 128);
            Vec3 col = Vec3{0.2f, 0.24f, 0.3f} * (0.9f + 0.12f * hash01(tile, 61));
            const float fleck = hash01(x, y + 500);
            if (fleck > 0.93f) col = col * 1.45f;
            else if (fleck < 0.05f) col = col * 0.6f;
            const int ex = std::min(x % 128, 127 - x % 128), ey = std::min(y % 128, 127 - y % 128);
            if (std::min(ex, ey) < 2) col = {0.5f, 0.54f, 0.58f};
            else if (std::min(ex, ey) < 4) col = col * 0.7f;
            c.at(x, y) = col;
        }
    out.jpeg("hallintaa_floor.jpg", c, 90, false);
}

void paintScreens(TextureSink& out) {
    const int S = 128;
    auto base = [&](Vec3 tint) {
        Canvas c(S, S, tint * 0.08f);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float vx = (x - S / 2.0f) / (S / 2.0f), vy = (y - S / 2.0f) / (S / 2.0f);
                float glow = 1 - 0.35f * (vx * vx + vy * vy);
                c.at(x, y) = c.at(x, y) * glow * (y % 3 == 0 ? 0.7f : 1.0f);
            }
        for (int k = 1; k < 8; ++k) {
            c.rect(k * S / 8.0f, 0, k * S / 8.0f + 1, S, tint * 0.25f, 0.5f);
            c.rect(0, k * S / 8.0f, S, k * S / 8.0f + 1, tint * 0.25f, 0.5f);
        }
        return c;
    };
    const Vec3 green{0.35f, 1, 0.55f}, cyan{0.3f, 0.85f, 1}, amber{1, 0.7f, 0.2f}, magenta{1, 0.35f, 0.85f};
    {
        Canvas c = base(green);
        float prevY = 0;
        for (int x = 0; x < S; x += 2) {
            float y = S * 0.55f - 30 * noise1(x * 0.08f, 3) - 12 * noise1(x * 0.3f, 4);
            if (x) c.line(x - 2.0f, prevY, static_cast<float>(x), y, 2, green);
            prevY = y;
        }
        c.rect(4, 4, 60, 12, green * 0.8f);
        out.jpeg("hallintaa_chart.jpg", c, 90, false);
    }
    {
        Canvas c = base(cyan);
        for (int k = 0; k < 5; ++k) {
            float x = 20 + 90 * hash01(k, 31), y = 20 + 90 * hash01(k, 32);
            c.ring(x, y, 6, 1.5f, cyan);
            c.disc(x, y, 2.5f, k == 2 ? magenta : cyan);
        }
        c.line(10, 100, 50, 70, 2, cyan * 0.7f);
        c.line(50, 70, 90, 80, 2, cyan * 0.7f);
        c.line(90, 80, 118, 30, 2, cyan * 0.7f);
        out.jpeg("hallintaa_map.jpg", c, 90, false);
    }
    {
        Canvas c = base(amber);
        for (int k = 0; k < 10; ++k) {
            float h = 20 + 90 * hash01(k, 41);
            c.rect(8 + k * 11.5f, S - 10 - h, 16 + k * 11.5f, S - 10.0f, k % 4 == 3 ? magenta : amber);
        }
        out.jpeg("hallintaa_bars.jpg", c, 90, false);
    }
    {
        Canvas c = base(green);
        for (int row = 0; row < 14; ++row)
            for (int w = 0; w < 6; ++w) {
                float len = 4 + 14 * hash01(row * 7 + w, 51);
                float x0 = 6 + w * 20.0f;
                if (hash01(row, w + 60) < 0.85f) c.rect(x0, 8 + row * 8.5f, x0 + len, 12 + row * 8.5f, row == 5 ? amber : green * 0.9f);
            }
        out.jpeg("hallintaa_text.jpg", c, 90, false);
    }
    {
        Canvas c = base(magenta);
        float prevY = 0;
        for (int x = 0; x < S; ++x) {
            float y = S / 2.0f + 34 * std::sin(x * 0.15f) * std::cos(x * 0.031f);
            if (x) c.line(x - 1.0f, prevY, static_cast<float>(x), y, 2, magenta);
            prevY = y;
        }
        c.ring(S / 2.0f, S / 2.0f, 40, 1, magenta * 0.4f);
        out.jpeg("hallintaa_scope.jpg", c, 90, false);
    }
}
}  // namespace

BakedScene buildHallintaa(TextureSink& out) {
    paintScreens(out);
    paintFloor(out);
    SceneBuilder sb("hallintaa.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tScreen = sb.texture("screen.jpg");
    int tMetal = sb.texture("metal.jpg");
    int tConcrete = sb.texture("concrete.jpg");
    int tFloor = sb.texture("hallintaa_floor.jpg");
    int tPlastic = sb.texture("plastic.jpg");

    MaterialDesc screen = textured(tScreen, {0.6f, 0.9f, 0.8f}, 0);
    screen.ambient = {0.75f, 1.0f, 0.9f};
    int mScreen = sb.material(screen);
    int mGlow = sb.material(translucent({0.1f, 0.5f, 0.45f}, 0.5f, true));
    int mSweep = sb.material(translucent({0.3f, 1.0f, 0.5f}, 0.8f, true));
    int mConsole = sb.material(textured(tMetal, {0.45f, 0.48f, 0.55f}, 0.15f));
    int mDesk = sb.material(textured(tPlastic, {0.3f, 0.32f, 0.36f}, 0.2f));
    int mFloor = sb.material(textured(tFloor, {0.9f, 0.92f, 1}, 0.3f));
    int mWall = sb.material(textured(tConcrete, {0.45f, 0.48f, 0.55f}, 0.15f));
    MaterialDesc strip = matte({0.9f, 0.95f, 1}, 0);
    strip.ambient = {0.85f, 0.92f, 1};
    int mStrip = sb.material(strip);
    int mKnobRed = sb.material(matte({0.9f, 0.1f, 0.05f}, 0.4f));
    int mKnobYellow = sb.material(matte({0.95f, 0.75f, 0.1f}, 0.4f));
    int mChair = sb.material(matte({0.12f, 0.12f, 0.14f}, 0.3f));

    // The room: walls, floor and ceiling overlapping at the edges. The
    // walls come first: their group's box holds the whole room, so the room
    // stays drawn whichever way the camera looks.
    Mesh room;
    for (int s = -1; s <= 1; s += 2) {
        append(room, box({60, kHeight + 100, 2 * kHalfZ + 100}, mWall, 0, 1, 6, 200), {{s * (kHalfX + 30), kHeight / 2, 0}, {}, {1, 1, 1}});
        append(room, box({2 * kHalfX + 100, kHeight + 100, 60}, mWall, 0, 1, 6, 200), {{0, kHeight / 2, s * (kHalfZ + 30)}, {}, {1, 1, 1}});
    }
    append(room, box({2 * kHalfX + 100, 40, 2 * kHalfZ + 100}, mFloor, 0, 1, 12, 200));
    append(room, box({2 * kHalfX + 100, 40, 2 * kHalfZ + 100}, mWall, 0, 1, 6, 200), {{0, kHeight + 20, 0}, {}, {1, 1, 1}});
    for (int k = -2; k <= 2; ++k) append(room, box({2 * kHalfX - 100, 8, 24}, mStrip, 2, 1), {{0, kHeight - 4, k * 220.0f}, {}, {1, 1, 1}});
    int oRoom = sb.object("Room", room);
    sb.place(oRoom, {0, -20 + 20, 0});

    // Wall of monitors at the far end (-z): bezels, then each screen an
    // object of its own with one of the pictures (the radar screen keeps
    // the shared picture), and an additive glow layer.
    const char* pictures[5] = {"hallintaa_chart.jpg", "hallintaa_map.jpg", "hallintaa_bars.jpg", "hallintaa_text.jpg",
                               "hallintaa_scope.jpg"};
    int mPicture[5];
    for (int k = 0; k < 5; ++k) {
        MaterialDesc m = textured(sb.texture(pictures[k]), {0.6f, 0.8f, 0.8f}, 0);
        m.ambient = {0.9f, 0.95f, 0.95f};
        mPicture[k] = sb.material(m);
    }
    Mesh wallScreens, glow;
    for (int r = 0; r < 2; ++r)
        for (int c = -2; c <= 2; ++c) {
            Vec3 at{c * 210.0f, 150 + r * 120.0f, -kHalfZ + 20};
            append(wallScreens, box({200, 112, 24}, mConsole, 4, 1), {at, {}, {1, 1, 1}});
            int n = r * 5 + c + 2;
            int material = r == 0 && c == 0 ? mScreen : mPicture[(n * 3 + r) % 5];
            int o = sb.object("Screen" + std::string(n < 9 ? "0" : "") + std::to_string(n + 1),
                              placed(box({180, 96, 4}, material), at + Vec3{0, 0, 12}));
            sb.place(o, {});
            append(glow, box({186, 100, 1}, mGlow), {at + Vec3{0, 0, 16}, {}, {1, 1, 1}});
        }
    int oMonitors = sb.object("MonitorWall", wallScreens);
    sb.place(oMonitors, {});
    int oGlow = sb.object("ScreenGlow", glow, -1, false);
    sb.place(oGlow, {});
    // Radar sweep turning on the middle lower screen.
    Mesh sweep = box({44, 3, 1}, mSweep);
    sweep = placed(sweep, {22, 0, 0});
    int oSweep = sb.object("RadarSweep", sweep, -1, false);
    sb.animate(oSweep, [](int f) { return Pose{{0, 150, -kHalfZ + 34}, rotZ(-f * 6.0f)}; });

    // Console bank: a side profile extruded into desk segments on an arc.
    std::vector<Vec2> profile = {{-45, 0}, {45, 0}, {45, 70}, {55, 78}, {50, 84}, {-10, 96}, {-45, 140}, {-55, 136}, {-45, 90}};
    Mesh segment = extrude(profile, 118, mConsole, 0, 100);
    Mesh bank, chairs;
    std::vector<Pose> leverBase;
    for (int k = -2; k <= 2; ++k) {
        float a = k * 13.0f;
        Quat q = rotY(a);
        Vec3 centre = Vec3{0, 0, 300} + rotate(q, Vec3{0, 0, -560});
        Quat face = q * rotY(-90);  // the profile's front (+x) faces the operators (+z)
        append(bank, segment, {centre, face, {1, 1, 1}});
        // Sloped screen on the upper face and a desk lip.
        Vec3 up = centre + rotate(face, Vec3{-28, 120, 0});
        append(bank, box({42, 3, 90}, mPicture[(k + 7) % 5]), {up + rotate(face, Vec3{1.5f, 1, 0}), normalize(face * rotZ(-52)), {1, 1, 1}});
        append(bank, box({20, 4, 118}, mDesk, 2, 1), {centre + rotate(face, Vec3{44, 80, 0}), normalize(face * rotZ(-12)), {1, 1, 1}});
        for (int j = -1; j <= 1; j += 2) leverBase.push_back({centre + rotate(face, Vec3{22, 90, j * 30.0f}), face});
        // Chairs behind the consoles.
        Vec3 chair = Vec3{0, 0, 300} + rotate(q, Vec3{0, 0, -420});
        append(chairs, cylinder(24, 6, 14, mChair, 2), {chair + Vec3{0, 45, 0}, {}, {1, 1, 1}});
        append(chairs, cylinder(4, 45, 8, mChair), {chair, {}, {1, 1, 1}});
        append(chairs, box({48, 50, 6}, mChair, 3, 1), {chair + Vec3{0, 80, 0} + rotate(q, Vec3{0, 0, 22}), q, {1, 1, 1}});
    }
    int oBank = sb.object("Consoles", bank);
    sb.place(oBank, {});
    int oChairs = sb.object("Chairs", chairs);
    sb.place(oChairs, {});

    // Levers: each rocks about its own hinge with its own phase.
    // Levers: a stick and, as an object of its own riding on it, a knob.
    Mesh lever = cylinder(2.2f, 34, 8, mConsole);
    Mesh knob = placed(sphere(5, 10, 5, mKnobRed), {0, 36, 0});
    Mesh knobY = placed(sphere(5, 10, 5, mKnobYellow), {0, 36, 0});
    for (size_t i = 0; i < leverBase.size(); ++i) {
        int o = sb.object("Lever" + std::to_string(i + 1), lever, -1, true);
        int k = sb.object("Knob" + std::to_string(i + 1), i % 2 ? knobY : knob, o, true);
        sb.place(k, {});
        Pose base = leverBase[i];
        float phase = hash01(static_cast<int>(i), 9) * 6.28f;
        float rate = 0.05f + 0.06f * hash01(static_cast<int>(i), 10);
        sb.animate(o, [=](int f) {
            float s = std::sin(f * rate + phase);
            float angle = 35 * (s > 0 ? std::pow(s, 0.3f) : -std::pow(-s, 0.3f));  // snaps between its ends
            return Pose{base.pos, normalize(base.rot * rotZ(angle))};
        });
    }

    // Lights: cool overhead, warm desk spot, a green screen-coloured point.
    int tDesk = sb.marker("Desk.Target");
    sb.place(tDesk, {0, 80, -200});
    int lTop = sb.light("Overhead", {LightKind::Directional, {0.6f, 0.7f, 0.9f}, 0.55f}, tDesk);
    sb.place(lTop, {100, 900, 300});
    int lSpot = sb.light("DeskSpot", {LightKind::Spot, {1, 0.8f, 0.6f}, 0.8f, 35, 80}, tDesk);
    sb.place(lSpot, {-200, 330, 250});
    int lScreen = sb.light("ScreenLight", {LightKind::Point, {0.3f, 0.9f, 0.7f}, 0.45f});
    sb.place(lScreen, {0, 200, -kHalfZ + 150});

    // Camera: from behind the chairs, pushing in towards the monitor wall.
    int t = sb.marker("Camera01.Target");
    KeyTrack<Vec3> pos{{0, {-330, 230, 430}}, {100, {-150, 200, 230}}, {199, {30, 185, 60}}};
    KeyTrack<Vec3> look{{0, {60, 120, -300}}, {100, {20, 160, -450}}, {199, {-30, 200, -kHalfZ}}};
    int c = sb.camera("Camera01", {64, 2, 10000}, t);
    sb.animate(c, [=](int f) { return Pose{pos.at(static_cast<float>(f)), {}}; });
    sb.animate(t, [=](int f) { return Pose{look.at(static_cast<float>(f)), {}}; });
    return sb.bake();
}

}  // namespace orv::scenegen
