// "kimble.sol": a pop-up-dice board game on a wooden table. Sixteen pegs in
// four colours wait in their corners and hop along the painted track; the
// clear dome in the middle is pressed at frames 224 and 373 (the pop
// sounds) and the die jumps and tumbles under it. One camera circles low
// over the board and rises for the title at the end.
#include <array>
#include <cmath>

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {

constexpr int kFrames = 650;
constexpr float kBoardHalf = 210;   // board top is 420 × 420 units
constexpr float kBoardTop = 30;     // height of the board's top face
constexpr float kTrackRadius = 150;
constexpr int kTrackHoles = 28;

const std::array<Vec3, 4> kPegColours = {Vec3{0.85f, 0.1f, 0.08f}, Vec3{0.1f, 0.3f, 0.9f},
                                         Vec3{0.95f, 0.78f, 0.1f}, Vec3{0.1f, 0.65f, 0.2f}};

// Board-top position (x, z) of track hole i; colour c starts at hole 7c.
Vec2 trackHole(int i) {
    float a = radians(360.0f * i / kTrackHoles + 45.0f / 7);
    return {kTrackRadius * std::cos(a), -kTrackRadius * std::sin(a)};
}
// Waiting holes in colour c's corner.
Vec2 homeHole(int c, int k) {
    float a = radians(360.0f * (c * 7 + 3.5f) / kTrackHoles + 45.0f / 7);
    Vec2 centre{200 * std::cos(a), -200 * std::sin(a)};
    Vec2 off[4] = {{-9, -9}, {9, -9}, {-9, 9}, {9, 9}};
    return centre + off[k] * 1.15f;
}
// Goal lane of colour c: four holes from the track towards the dome.
Vec2 goalHole(int c, int k) {
    Vec2 s = trackHole(c * 7);
    Vec2 d = trackHole((c * 7 + kTrackHoles - 1) % kTrackHoles);
    Vec2 mid = (s + d) * 0.5f;
    float len = std::sqrt(mid.x * mid.x + mid.y * mid.y);
    return mid * ((len - 18 - 12.0f * k) / len);
}

// Board-top point (x, z) to texture pixel: the box maps the top face's
// z to u and x to v (see box()).
Vec2 toPixel(Vec2 xz, int size) {
    float u = (xz.y / kBoardHalf + 1) * 0.5f, v = (1 - xz.x / kBoardHalf) * 0.5f;
    return {u * size, v * size};
}

void paintBoard(TextureSink& out) {
    const int S = 512;
    Canvas c(S, S, {0.93f, 0.9f, 0.82f});
    // Soft radial shading and a coloured quarter for each player.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = x - S / 2.0f, dy = y - S / 2.0f;
            float r = std::hypot(dx, dy) / (S / 2.0f);
            c.at(x, y) = c.at(x, y) * (1.0f - 0.12f * r * r);
        }
    float px = S / (2 * kBoardHalf);
    for (int col = 0; col < 4; ++col) {
        Vec2 h = toPixel(homeHole(col, 0) * 0.5f + homeHole(col, 3) * 0.5f, S);
        c.disc(h.x, h.y, 30 * px, kPegColours[col] * 0.9f + Vec3{0.05f, 0.05f, 0.05f}, 0.85f);
        c.ring(h.x, h.y, 30 * px, 3, {0.2f, 0.2f, 0.2f});
    }
    // The track: a ring line joining the holes, then the holes.
    Vec2 ctr = toPixel({0, 0}, S);
    c.ring(ctr.x, ctr.y, kTrackRadius * px, 9 * px, {0.75f, 0.7f, 0.6f});
    c.disc(ctr.x, ctr.y, 84 * px, {0.18f, 0.18f, 0.2f});
    c.ring(ctr.x, ctr.y, 84 * px, 3, {0.6f, 0.6f, 0.6f});
    for (int i = 0; i < kTrackHoles; ++i) {
        Vec2 p = toPixel(trackHole(i), S);
        Vec3 rim = i % 7 == 0 ? kPegColours[i / 7] : Vec3{0.35f, 0.33f, 0.3f};
        c.disc(p.x, p.y, 8.5f * px, rim);
        c.disc(p.x, p.y, 5.5f * px, {0.08f, 0.08f, 0.08f});
    }
    for (int col = 0; col < 4; ++col)
        for (int k = 0; k < 4; ++k) {
            Vec2 g = toPixel(goalHole(col, k), S), h = toPixel(homeHole(col, k), S);
            c.disc(g.x, g.y, 6 * px, kPegColours[col]);
            c.disc(g.x, g.y, 4 * px, {0.08f, 0.08f, 0.08f});
            c.disc(h.x, h.y, 5.5f * px, {0.08f, 0.08f, 0.08f});
        }
    // Arrow marks beside each start hole.
    for (int col = 0; col < 4; ++col) {
        Vec2 a = toPixel(trackHole(col * 7) * 1.17f, S), b = toPixel(trackHole(col * 7 + 1) * 1.17f, S);
        c.line(a.x, a.y, b.x, b.y, 4, kPegColours[col]);
    }
    out.jpeg("kimble_board.jpg", c, 92, false);
}

Mesh pegMesh(int material) {
    std::vector<Vec2> prof = {{0, 0},    {10, 0},   {10.5f, 2}, {8.5f, 7},  {5, 13},
                              {4.2f, 19}, {6.5f, 23}, {8, 28},   {7, 33},    {4, 36.5f}, {0, 37.5f}};
    return lathe(prof, 14, material, {1});
}

// Die of size 36 with pips: faces 1..6 on +y, +x, +z, -z, -x, -y.
Mesh dieMesh(int body, int pip) {
    Mesh m = box({36, 36, 36}, body, 6, 2);
    // Pips: flattened discs standing a little proud of each face.
    Mesh dot = sphere(3.6f, 8, 4, pip);
    auto face = [&](Vec3 n, Vec3 a, Vec3 b, std::initializer_list<Vec2> spots) {
        Vec3 squash{1 - 0.7f * std::fabs(n.x), 1 - 0.7f * std::fabs(n.y), 1 - 0.7f * std::fabs(n.z)};
        for (Vec2 s : spots) append(m, dot, {n * 17.75f + a * (s.x * 9) + b * (s.y * 9), {}, squash});
    };
    Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    face(Y, X, Z, {{0, 0}});
    face(X, Y, Z, {{-1, -1}, {1, 1}});
    face(Z, X, Y, {{-1, -1}, {0, 0}, {1, 1}});
    face(-Z, X, Y, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
    face(-X, Y, Z, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, 0}});
    face(-Y, X, Z, {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}});
    return m;
}

// A peg's route: hole positions it passes, with the frame each hop starts.
struct Hop {
    int frame;
    Vec2 from, to;
};

}  // namespace

BakedScene buildKimble(TextureSink& out) {
    paintBoard(out);
    SceneBuilder sb("kimble.sol", kFrames);
    sb.setAmbient({0.22f, 0.2f, 0.2f});

    int texBoard = sb.texture("kimble_board.jpg");
    int texWood = sb.texture("wood.jpg");
    int texGlass = sb.texture("glass.jpg");
    int texChrome = sb.texture("chrome.jpg");
    int texTiles = sb.texture("tiles.jpg");
    int texPlastic = sb.texture("plastic.jpg");

    int mBoard = sb.material(textured(texBoard, {1, 1, 1}, 0.7f));
    MaterialDesc boardBody = reflective(texChrome, 0.12f, {0.16f, 0.17f, 0.2f});
    boardBody.baseTexture = texPlastic;
    int mBoardBody = sb.material(boardBody);
    int mWood = sb.material(textured(texWood, {0.95f, 0.85f, 0.75f}));
    int mFloor = sb.material(textured(texTiles, {0.7f, 0.68f, 0.65f}));
    int mRim = sb.material(reflective(texChrome, 0.45f, {0.25f, 0.25f, 0.28f}));
    MaterialDesc dome = translucent({0.75f, 0.85f, 0.95f}, 0.3f, false, texGlass, 0.6f);
    int mDome = sb.material(dome);
    MaterialDesc dieBody = textured(texPlastic, {1, 1, 1}, 0.8f);
    int mDie = sb.material(dieBody);
    int mPip = sb.material(matte({0.05f, 0.05f, 0.06f}));
    std::array<int, 4> mPeg;
    for (int c = 0; c < 4; ++c) {
        MaterialDesc m = reflective(texChrome, 0.25f, kPegColours[c]);
        m.ambient = kPegColours[c] * 0.5f;
        mPeg[c] = sb.material(m);
    }

    // Table, legs and the tiled floor far below.
    Mesh table = box({1500, 40, 1100}, mWood, 8, 2, 4, 500);
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) append(table, box({60, 720, 60}, mWood, 6, 1, 1, 300), {{sx * 660.0f, -380, sz * 460.0f}, {}, {1, 1, 1}});
    int oTable = sb.object("Table", table);
    sb.place(oTable, {0, -20, 0});
    int oFloor = sb.object("Floor", box({8000, 20, 8000}, mFloor, 0, 1, 8, 400));
    sb.place(oFloor, {0, -750, 0});

    // Board: a plain plastic slab whose flat top carries the printed
    // picture; the sides and bevels stay plain (the body comes first, so its
    // group's box holds the whole board).
    Mesh printed = box({2 * kBoardHalf, kBoardTop, 2 * kBoardHalf}, mBoard, 7, 2, 6);
    Mesh board;
    board.verts = printed.verts;
    for (const Tri& t : printed.groups[0].tris) {
        bool top = printed.verts[t.a].n.y > 0.999f && printed.verts[t.b].n.y > 0.999f && printed.verts[t.c].n.y > 0.999f;
        board.group(top ? mBoard : mBoardBody).tris.push_back(t);
    }
    if (board.groups[0].material != mBoardBody) std::swap(board.groups[0], board.groups[1]);
    int oBoard = sb.object("Board", board);
    sb.place(oBoard, {0, kBoardTop / 2, 0});
    Mesh rim = torus(80, 5, 40, 8, mRim);
    append(rim, cylinder(76, 6, 40, mRim), {{0, -5, 0}, {}, {1, 1, 1}});
    int oRim = sb.object("DomeRim", rim);
    sb.place(oRim, {0, kBoardTop + 2, 0});

    // The die: rests on the board in the middle, jumps at each pop.
    const int pops[2] = {224, 373};
    std::array<Quat, 3> dieFaces = {Quat{}, normalize(rotX(90) * rotZ(90)), normalize(rotZ(-90))};
    int oDie = sb.object("Die", dieMesh(mDie, mPip));
    sb.animate(oDie, [=](int f) {
        Vec3 pos{0, kBoardTop + 18 + 1, 0};
        Quat q = dieFaces[0];
        for (int p = 0; p < 2; ++p) {
            float t = (f - pops[p]) / 16.0f;
            if (t >= 1) q = dieFaces[p + 1];
            if (t >= 0 && t < 1) {
                pos.y += 34 * hop(t);
                pos.x += 8 * std::sin(t * kPi * 2);
                q = normalize(axisAngle({0.3f, 1, 0.2f}, 2 * kPi * easeOut(t)) * slerp(dieFaces[p], dieFaces[p + 1], t));
            }
            // A small settling bounce.
            if (t >= 1 && t < 1.5f) pos.y += 6 * hop((t - 1) * 2);
        }
        return Pose{pos, q};
    });

    // The dome: a clear tall half-ellipsoid pressed down at each pop, high
    // enough that the tumbling die (its corners reach 31 units from its
    // centre) never touches it.
    std::vector<Vec2> domeProf;
    for (int i = 0; i <= 12; ++i) {
        float a = kPi / 2 * i / 12;
        domeProf.push_back({74 * std::cos(a), 6 + 96 * std::sin(a)});
    }
    domeProf.back().x = 0;
    domeProf.insert(domeProf.begin(), Vec2{74, 0});
    Mesh domeMesh = lathe(domeProf, 36, mDome);
    int oDome = sb.object("Dome", domeMesh);
    sb.animate(oDome, [=](int f) {
        float press = 0;
        for (int p : pops) {
            float t = static_cast<float>(f - p);
            if (t >= -4 && t < 0) press = std::max(press, (t + 4) / 4);
            if (t >= 0 && t < 6) press = std::max(press, 1 - t / 6);
        }
        return Pose{{0, kBoardTop + 2 - 7 * press, 0}, {}};
    });

    // Pegs: four per colour in their corners; moves after the pops and a
    // few before, each a chain of hops from hole to hole.
    Mesh pegs[4];
    for (int c = 0; c < 4; ++c) pegs[c] = pegMesh(mPeg[c]);
    struct Move {
        int colour, peg, frame, steps, fromTrack;  // fromTrack -1: leaves home to the start hole
    };
    const std::vector<Move> moves = {
        {0, 0, 40, 0, -1},  {0, 0, 70, 3, 0},    {1, 0, 120, 0, -1}, {1, 0, 150, 5, 7},
        {2, 0, 180, 0, -1}, {0, 0, 246, 6, 3},   {2, 0, 300, 4, 14}, {3, 0, 330, 0, -1},
        {3, 0, 395, 6, 21}, {1, 0, 450, 3, 12},  {0, 1, 500, 0, -1}, {2, 0, 540, 5, 18},
        {0, 0, 580, 2, 9}};
    const int hopFrames = 7;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) {
            std::vector<Hop> hops;
            for (const auto& mv : moves) {
                if (mv.colour != c || mv.peg != k) continue;
                if (mv.fromTrack < 0) {
                    hops.push_back({mv.frame, homeHole(c, k), trackHole(c * 7)});
                } else {
                    for (int s = 0; s < mv.steps; ++s)
                        hops.push_back({mv.frame + s * hopFrames, trackHole((mv.fromTrack + s) % kTrackHoles),
                                        trackHole((mv.fromTrack + s + 1) % kTrackHoles)});
                }
            }
            int node = sb.object("Peg" + std::to_string(c) + std::to_string(k), pegs[c]);
            Vec2 home = homeHole(c, k);
            sb.animate(node, [=](int f) {
                Vec2 at = home;
                float lift = 0, lean = 0;
                for (const auto& h : hops) {
                    float len = h.from.x == home.x && h.from.y == home.y ? 12.0f : hopFrames;
                    float t = (f - h.frame) / len;
                    if (t >= 1) at = h.to;
                    else if (t >= 0) {
                        at = h.from + (h.to - h.from) * smoothstep(t);
                        lift = (len > hopFrames ? 45 : 22) * hop(t);
                        lean = std::sin(t * kPi * 2) * 12;
                    }
                }
                Vec2 d = at;  // lean towards the direction of travel (about the tangent)
                Quat q = axisAngle({-d.y, 0, d.x}, radians(lean));
                return Pose{{at.x, kBoardTop + lift, at.y}, q};
            });
        }

    // Lights: warm key from above one side, cool fill, a spot on the dome,
    // a low rim light.
    int tCentre = sb.marker("Board.Target");
    sb.place(tCentre, {0, 0, 0});
    LightDesc key{LightKind::Directional, {1.0f, 0.92f, 0.8f}, 0.85f};
    int lKey = sb.light("KeyLight", key, tCentre);
    sb.place(lKey, {600, 900, 300});
    LightDesc fill{LightKind::Directional, {0.55f, 0.65f, 0.9f}, 0.35f};
    int lFill = sb.light("FillLight", fill, tCentre);
    sb.place(lFill, {-700, 400, -500});
    LightDesc spot{LightKind::Spot, {1, 0.95f, 0.85f}, 0.5f, 30, 60};
    int lSpot = sb.light("DomeSpot", spot, tCentre);
    sb.place(lSpot, {-150, 700, 200});
    LightDesc rimL{LightKind::Point, {1.0f, 0.6f, 0.35f}, 0.3f};
    int lRim = sb.light("RimLight", rimL);
    sb.place(lRim, {-400, 120, 500});

    // Camera: circles low over the board, closest around the pops, and
    // rises to a calm top view for the title at the end.
    int tCam = sb.marker("Camera01.Target");
    KeyTrack<Vec3> look{{0, {0, 20, 0}}, {200, {0, 30, 0}}, {240, {0, 45, 0}}, {360, {10, 40, 0}},
                        {420, {30, 30, 20}}, {560, {0, 20, 0}}, {649, {0, 0, 0}}};
    sb.animate(tCam, [=](int f) { return Pose{look.at(static_cast<float>(f)), {}}; });
    int cam = sb.camera("Camera01", {55, 2, 30000}, tCam);
    KeyTrack<float> radius{{0, 620}, {150, 420}, {224, 300}, {300, 360}, {373, 290}, {450, 380}, {560, 420}, {649, 520}};
    KeyTrack<float> height{{0, 320}, {150, 160}, {224, 120}, {300, 140}, {373, 110}, {450, 160}, {560, 260}, {649, 420}};
    sb.animate(cam, [=](int f) {
        float ang = 200 - f * 0.42f;
        return Pose{orbit({0, 0, 0}, radius.at(static_cast<float>(f)), ang, height.at(static_cast<float>(f))), {}};
    });
    return sb.bake();
}

}  // namespace orv::scenegen
