// "kimble.sol": a pop-up-dice board game on a wooden table in a room lit
// by a tall window. Sixteen pegs in four colours wait in their corners and
// hop along the painted track; the clear dome in the middle is pressed at
// frames 224 and 373 (the pop sounds) and the die jumps and tumbles under
// it. Contact shadows: painted into the board under the pegs that never
// move, the die and the dome's rim; soft decals that follow the pegs that
// do (hidden while a peg is in the air). One camera circles low over the
// board and rises for the title at the end.
#include <array>
#include <cmath>

#include "kit/contact_shadow.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {

constexpr int kFrames = 650;
constexpr float kBoardHalf = 210;   // board top is 420 × 420 units
constexpr float kBoardTop = 30;     // height of the board's top face
constexpr float kTrackRadius = 150;
constexpr int kTrackHoles = 28;
// The room round the table (floor, ceiling, walls at +-kRoomX, +-kRoomZ).
constexpr float kRoomX = 1700, kRoomZ = 1500, kFloorY = -740, kCeilingY = 1150;
const Vec3 kRoomAmbient{0.22f, 0.2f, 0.2f};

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

// A peg's route: hole positions it passes, with the frame each hop starts.
struct Hop {
    int frame;
    Vec2 from, to;
};

struct Move {
    int colour, peg, frame, steps, fromTrack;  // fromTrack -1: leaves home to the start hole
};
const std::vector<Move> kMoves = {
    {0, 0, 40, 0, -1},  {0, 0, 70, 3, 0},    {1, 0, 120, 0, -1}, {1, 0, 150, 5, 7},
    {2, 0, 180, 0, -1}, {0, 0, 246, 6, 3},   {2, 0, 300, 4, 14}, {3, 0, 330, 0, -1},
    {3, 0, 395, 6, 21}, {1, 0, 450, 3, 12},  {0, 1, 500, 0, -1}, {2, 0, 540, 5, 18},
    {0, 0, 580, 2, 9}};
constexpr int kHopFrames = 7;

bool pegMoves(int c, int k) {
    for (const Move& m : kMoves)
        if (m.colour == c && m.peg == k) return true;
    return false;
}

// Contact shadows: a peg's base (radius 10.5), the die (36 square), the
// dome's rim ring (radius 85).
const Footprint kPegShadow = discFootprint(10.5f, 1, 10);
// At home, a shorter fall, so it stays on the home quarter's disc.
const Footprint kHomePegShadow = discFootprint(10.5f, 1, 5);
constexpr float kPegShadowDepth = 0.75f;
const Footprint kDieShadow{18, 18, 4, 4, 9};
const Footprint kRimShadow = discFootprint(85, 3, 12);

// Colour of a home quarter's printed disc.
Vec3 homeColour(int c) { return kPegColours[c] * 0.9f + Vec3{0.05f, 0.05f, 0.05f}; }
const Vec3 kBoardCream{0.93f, 0.9f, 0.82f};

// Board-top point (x, z) to texture pixel: the box maps the top face's
// z to u and x to v (see box()).
Vec2 toPixel(Vec2 xz, int size) {
    float u = (xz.y / kBoardHalf + 1) * 0.5f, v = (1 - xz.x / kBoardHalf) * 0.5f;
    return {u * size, v * size};
}

void paintBoard(TextureSink& out) {
    const int S = 512;
    Canvas c(S, S, kBoardCream);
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
        c.disc(h.x, h.y, 30 * px, homeColour(col), 0.85f);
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
    // Shadows of what never leaves its place.
    Vec2 centre = toPixel({0, 0}, S);
    bakeContactShadow(c, centre, px, kRimShadow, 0.45f);
    bakeContactShadow(c, centre, px, kDieShadow, 0.6f);
    for (int col = 0; col < 4; ++col)
        for (int k = 0; k < 4; ++k)
            if (!pegMoves(col, k)) bakeContactShadow(c, toPixel(homeHole(col, k), S), px, kPegShadow, kPegShadowDepth);
    out.jpeg("kimble_board.jpg", c, 92, false);
    // Decal pictures carry the colour of the print they lie on, so their
    // border matches it even where the board's lighting is clamped at full.
    auto tinted = [](const Footprint& fp, Vec3 colour) {
        Canvas blob = shadowBlobPicture(fp, 32, 32);
        for (Vec3& p : blob.px) p = mul(p, colour);
        return blob;
    };
    out.jpeg("kimble_pegshadow.jpg", tinted(kPegShadow, kBoardCream * 0.94f), 95, false);
    for (int col = 0; col < 4; ++col)
        out.jpeg("kimble_pegshadow" + std::to_string(col) + ".jpg",
                 tinted(kHomePegShadow, (homeColour(col) * 0.85f + kBoardCream * 0.15f) * 0.9f), 95, false);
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


}  // namespace

BakedScene buildKimble(TextureSink& out) {
    paintBoard(out);
    SceneBuilder sb("kimble.sol", kFrames);
    // The room's ambient light is folded into the materials, so that the
    // window panes can glow with an ambient of their own.
    sb.setAmbient({1, 1, 1});
    auto material = [&sb](MaterialDesc m) {
        m.ambient = mul(m.ambient, kRoomAmbient);
        return sb.material(m);
    };

    int texBoard = sb.texture("kimble_board.jpg");
    int texWood = sb.texture("wood.jpg");
    int texGlass = sb.texture("glass.jpg");
    int texChrome = sb.texture("chrome.jpg");
    int texPlaster = sb.texture("plaster.jpg");
    int texPlastic = sb.texture("plastic.jpg");

    int mBoard = material(textured(texBoard, {1, 1, 1}, 0.7f));
    MaterialDesc boardBody = reflective(texChrome, 0.12f, {0.16f, 0.17f, 0.2f});
    boardBody.baseTexture = texPlastic;
    int mBoardBody = material(boardBody);
    int mWood = material(textured(texWood, {0.95f, 0.85f, 0.75f}));
    int mFloor = material(textured(texWood, {0.55f, 0.4f, 0.3f}, 0.5f));
    int mRim = material(reflective(texChrome, 0.45f, {0.25f, 0.25f, 0.28f}));
    MaterialDesc dome = translucent({0.75f, 0.85f, 0.95f}, 0.3f, false, texGlass, 0.6f);
    int mDome = material(dome);
    MaterialDesc dieBody = textured(texPlastic, {1, 1, 1}, 0.8f);
    int mDie = material(dieBody);
    int mPip = material(matte({0.05f, 0.05f, 0.06f}));
    std::array<int, 4> mPeg;
    for (int c = 0; c < 4; ++c) {
        MaterialDesc m = reflective(texChrome, 0.25f, kPegColours[c]);
        m.ambient = kPegColours[c] * 0.5f;
        mPeg[c] = material(m);
    }

    // Table, legs and the wooden floor.
    Mesh table = box({1500, 40, 1100}, mWood, 8, 2, 4, 500);
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) append(table, box({60, 720, 60}, mWood, 6, 1, 1, 300), {{sx * 660.0f, -380, sz * 460.0f}, {}, {1, 1, 1}});
    int oTable = sb.object("Table", table);
    sb.place(oTable, {0, -20, 0});
    int oFloor = sb.object("Floor", box({2 * kRoomX, 20, 2 * kRoomZ}, mFloor, 0, 1, 8, 300));
    sb.place(oFloor, {0, kFloorY - 10, 0});

    // The room: four walls, a ceiling, skirting; a tall window in the wall
    // the key light comes from (panes that glow, a frame and glazing bars),
    // and the window's light laid on the floor.
    MaterialDesc wallDesc = textured(texPlaster, {0.36f, 0.5f, 0.46f}, 0.55f);
    int mWall = material(wallDesc);
    int mSkirt = material(textured(texWood, {0.5f, 0.38f, 0.3f}, 0.5f));
    MaterialDesc pane = matte({0.9f, 0.95f, 1}, 0);
    pane.ambient = {0.92f, 0.95f, 1.0f};
    int mPane = sb.material(pane);
    int mSash = material(matte({0.85f, 0.83f, 0.78f}, 0.6f));
    const float wallH = kCeilingY - kFloorY;
    const float midY = (kCeilingY + kFloorY) / 2;
    // Each wall and its skirting board are objects of their own, culled
    // by their own boxes.
    auto wall = [&](const std::string& name, Vec3 size, Vec3 at) {
        sb.place(sb.object("Wall" + name, box(size, mWall, 0, 1, 6, 500)), at);
        Vec3 skirt{size.x > 100 ? size.x : 30, 70, size.z > 100 ? size.z : 30};
        Vec3 inward{at.x > 0 ? -15.0f : at.x < 0 ? 15.0f : 0, 0, at.z > 0 ? -15.0f : at.z < 0 ? 15.0f : 0};
        sb.place(sb.object("Skirting" + name, box(skirt, mSkirt, 2, 1, 4, 300)), at + inward + Vec3{0, kFloorY + 35 - at.y, 0});
    };
    wall("North", {2 * kRoomX, wallH, 20}, {0, midY, -kRoomZ});
    wall("South", {2 * kRoomX, wallH, 20}, {0, midY, kRoomZ});
    wall("West", {20, wallH, 2 * kRoomZ}, {-kRoomX, midY, 0});
    wall("East", {20, wallH, 2 * kRoomZ}, {kRoomX, midY, 0});
    sb.place(sb.object("Ceiling", box({2 * kRoomX, 20, 2 * kRoomZ}, mWall, 0, 1, 6, 500)), {0, kCeilingY + 10, 0});
    // Window on the east wall: panes a little inside the wall's face. The
    // frame comes first, so its box (which holds the panes) culls the window.
    const float winZ = 250, winY = 250, winW = 900, winH = 1050;
    Mesh window;
    for (int i = -1; i <= 1; ++i)
        append(window, box({14, winH + 60, 22}, mSash, 3, 1), {{-4, 0, i * (winW / 2 + 11)}, {}, {1, 1, 1}});
    for (int i = -1; i <= 1; ++i)
        append(window, box({14, 22, winW + 60}, mSash, 3, 1), {{-4, i * (winH / 2 + 11) + (i == 0 ? winH / 6 : 0), 0}, {}, {1, 1, 1}});
    append(window, box({40, 30, winW + 120}, mSash, 4, 1), {{-18, -winH / 2 - 30, 0}, {}, {1, 1, 1}});
    append(window, box({4, winH, winW}, mPane, 0, 1, 4));
    sb.place(sb.object("Window", window), {kRoomX - 12, winY, winZ});
    // The sunlit patch the window throws across the floor, towards the
    // table: a warm additive sheet just above the boards.
    MaterialDesc patch = translucent({1.0f, 0.85f, 0.6f}, 0.22f, true);
    patch.ambient = {1.0f, 0.85f, 0.6f};
    int mPatch = material(patch);
    Mesh light = heightField(750, winW * 0.9f, 6, 6, [](float, float) { return 0.0f; }, mPatch, 200);
    sb.place(sb.object("WindowLight", light, -1, false), {kRoomX - 420, kFloorY + 1.5f, winZ - 80}, rotY(-10));

    // Board: a plain plastic slab whose flat top carries the printed
    // picture; the sides and bevels stay plain (the body comes first, so its
    // group's box holds the whole board).
    // The top is finely divided, so its lighting matches the fine grid of
    // the shadow decals that move over it.
    Mesh printed = box({2 * kBoardHalf, kBoardTop, 2 * kBoardHalf}, mBoard, 7, 2, 30);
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
    const int hopFrames = kHopFrames;
    // Shadow decals of the pegs that move: one in the home disc's colour
    // while the peg waits there, one in the board's cream once it is on the
    // track; each sinks under the board top while it is not in use.
    int texPegShadow = sb.texture("kimble_pegshadow.jpg");
    const MaterialDesc boardDesc = textured(texBoard, {1, 1, 1}, 0.7f);
    int mTrackShadow = material(shadowMaterial(boardDesc, {1, 1, 1}, texPegShadow, kPegShadowDepth));
    std::array<int, 4> mHomeShadow;
    for (int c = 0; c < 4; ++c)
        mHomeShadow[c] = material(shadowMaterial(boardDesc, {1, 1, 1}, sb.texture("kimble_pegshadow" + std::to_string(c) + ".jpg"),
                                                 kPegShadowDepth));
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) {
            std::vector<Hop> hops;
            for (const auto& mv : kMoves) {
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
            // Where the peg is and how high it is lifted at a frame.
            auto place = [=](int f, float* lean) {
                Vec3 at{home.x, 0, home.y};
                *lean = 0;
                for (const auto& h : hops) {
                    float len = h.from.x == home.x && h.from.y == home.y ? 12.0f : hopFrames;
                    float t = (f - h.frame) / len;
                    if (t >= 1) at = {h.to.x, 0, h.to.y};
                    else if (t >= 0) {
                        Vec2 p = h.from + (h.to - h.from) * smoothstep(t);
                        at = {p.x, (len > hopFrames ? 45 : 22) * hop(t), p.y};
                        *lean = std::sin(t * kPi * 2) * 12;
                    }
                }
                return at;
            };
            sb.animate(node, [=](int f) {
                float lean;
                Vec3 at = place(f, &lean);
                // Lean towards the direction of travel (about the tangent).
                Quat q = axisAngle({-at.z, 0, at.x}, radians(lean));
                return Pose{{at.x, kBoardTop + at.y, at.z}, q};
            });
            if (hops.empty()) continue;
            const int leaves = hops.front().frame;
            for (int onTrack = 0; onTrack < 2; ++onTrack) {
                std::string name = "PegShadow" + std::to_string(c) + std::to_string(k) + (onTrack ? "T" : "H");
                int decal = sb.object(name, onTrack ? shadowDecal(kPegShadow, 3, mTrackShadow) : shadowDecal(kHomePegShadow, 2, mHomeShadow[c]), -1, false);
                sb.animate(decal, [=](int f) {
                    float lean;
                    Vec3 at = place(f, &lean);
                    bool used = (f >= leaves) == (onTrack == 1) && at.y < 1.5f;
                    return Pose{{at.x, kBoardTop + (used ? 0.25f : -4.0f), at.z}, {}};
                });
            }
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
