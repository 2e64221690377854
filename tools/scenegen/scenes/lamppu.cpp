// "lamppu.sol": a desk lamp with an articulated arm, alive on a desk in a
// small room at night. It wakes, rises and looks around at the things on
// the desk (books, a mug, papers, pencils), now and then at the viewer;
// its spot light comes from the head and aims at a target marker that the
// head follows. The arm is solved every frame (turret yaw, two-link reach
// to the head position); every part is baked to world poses. Cameras: 0 a
// slow push from the front-left, 1 an orbit that ends in a calm wide view
// for the credits. The room is dark and quiet (a muted wallpaper of its
// own) so that the lamp's pool carries the picture; the desk top has its
// own grain picture with the contact shadows of the things on it baked in.
#include <cmath>

#include "kit/contact_shadow.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 750;
constexpr float kDeskTop = 75;
// The lamp is modelled at kScale times its drawn size.
constexpr float kScale = 1.5f;
constexpr float kLower = 42 * kScale, kUpper = 40 * kScale;
const Vec3 kBase{28, kDeskTop, -12};
constexpr float kDeskW = 170, kDeskD = 86;

struct ArmPose {
    float yaw;     // degrees, turret
    Vec3 shoulder, elbow, head;
};

// Turret yaw towards the head position, then a two-link reach, elbow up.
ArmPose solveArm(Vec3 head) {
    ArmPose a;
    Vec3 s = kBase + Vec3{0, 7 * kScale, 0};
    Vec3 d = head - s;
    a.yaw = std::atan2(-d.z, d.x) * 180 / kPi;
    Vec3 fwd{std::cos(radians(a.yaw)), 0, -std::sin(radians(a.yaw))};
    float h = dot(d, fwd), v = d.y;
    float dist = std::min(std::sqrt(h * h + v * v), kLower + kUpper - 0.5f);
    float phi = std::atan2(v, h);
    float c = (kLower * kLower + dist * dist - kUpper * kUpper) / (2 * kLower * dist);
    float bend = std::acos(std::clamp(c, -1.0f, 1.0f));
    float ang = phi + bend;
    a.shoulder = s;
    a.elbow = s + (fwd * std::cos(ang) + Vec3{0, 1, 0} * std::sin(ang)) * kLower;
    float ang2 = std::atan2(v - kLower * std::sin(ang), h - kLower * std::cos(ang));
    a.head = a.elbow + (fwd * std::cos(ang2) + Vec3{0, 1, 0} * std::sin(ang2)) * kUpper;
    return a;
}

// Rotation taking local +y along `dir`, local x along the turret's side axis.
Quat alongSegment(Vec3 dir, float yawDeg) {
    Vec3 y = normalize(dir);
    Vec3 x{std::sin(radians(yawDeg)), 0, std::cos(radians(yawDeg))};
    x = normalize(x - y * dot(x, y));
    return fromColumns(x, y, cross(x, y));
}

Mesh armMesh(float len, int metal, int joint) {
    Mesh m;
    const float k = kScale;
    for (int s = -1; s <= 1; s += 2) append(m, cylinder(1.1f * k, len, 8, metal), {{s * 2.2f * k, 0, 0}, {}, {1, 1, 1}});
    append(m, cylinder(2.6f * k, 7 * k, 12, joint, 0.6f * k), {{-3.5f * k, 0, 0}, rotZ(-90), {1, 1, 1}});
    append(m, cylinder(0.5f * k, len - 8 * k, 6, metal), {{0, 4 * k, 1.8f * k}, {}, {1, 1, 1}});  // the spring rod
    return m;
}

// Desk-top point (x, z) to a pixel of the desk picture (kDeskW x kDeskD
// over the whole picture, rows running towards +z).
Vec2 deskPixel(float x, float z, int w, int h) { return {(x / kDeskW + 0.5f) * w, (0.5f + z / kDeskD) * h}; }

// A footprint turned by `turnDeg` about +y (as rotY turns a prop), baked
// into the desk picture.
void bakeTurned(Canvas& c, Vec2 centre, float ppu, const Footprint& fp, float turnDeg, float depth) {
    float a = radians(turnDeg), ca = std::cos(a), sa = std::sin(a);
    float reach = std::hypot(fp.reachX(), fp.reachZ()) * ppu;
    for (int y = std::max(0, int(centre.y - reach)); y < std::min(c.h, int(centre.y + reach + 1)); ++y)
        for (int x = std::max(0, int(centre.x - reach)); x < std::min(c.w, int(centre.x + reach + 1)); ++x) {
            // Pixel to desk units, then into the prop's own axes.
            float dx = (x + 0.5f - centre.x) / ppu, dz = (y + 0.5f - centre.y) / ppu;
            float lx = ca * dx - sa * dz, lz = sa * dx + ca * dz;
            c.at(x, y) = c.at(x, y) * (1 - depth * fp.strength(lx, lz));
        }
}

// Desk top: a warm close grain along x, with the shadows of the lamp's
// base, the book stack, the mug and the papers.
void paintDesk(TextureSink& out) {
    const int W = 512, H = 256;
    const float ppu = W / kDeskW;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float z = y * 0.35f, along = x * 0.02f;
            float grain = noise1(z + 3 * noise1(along, 3), 1) * 0.5f + noise1(z * 3.7f + along * 2, 2) * 0.25f;
            float ring = std::fabs(std::sin((z + 6 * noise1(along * 0.5f, 5)) * 0.9f));
            float tone = 0.82f + 0.12f * grain - 0.1f * std::pow(ring, 8.0f) + 0.04f * (hash01(x, y) - 0.5f);
            c.at(x, y) = Vec3{0.62f, 0.4f, 0.24f} * tone;
        }
    auto at = [&](float x, float z) { return deskPixel(x, z, W, H); };
    bakeContactShadow(c, at(kBase.x, kBase.z), ppu, discFootprint(13 * kScale, 2, 6), 0.55f);
    bakeTurned(c, at(-52, -14), ppu, Footprint{15, 11, 1, 0.5f, 8}, 8, 0.8f);
    bakeContactShadow(c, at(48, 16), ppu, discFootprint(4.8f, 0.5f, 7), 0.88f);
    bakeTurned(c, at(3.5f, 14), ppu, Footprint{10.5f, 14.85f, 0.5f, 0.5f, 2.5f}, -6, 0.3f);
    out.jpeg("lamppu_desk.jpg", c, 92, false);
}

// Wallpaper: dark slate blue with a faint narrow stripe and a sparse
// small motif, quiet enough to stay behind the lit desk.
void paintWall(TextureSink& out) {
    const int S = 256;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float stripe = std::fmod(x, 32.0f) < 2 ? 0.9f : 1;
            float mx = std::fmod(x + 16.0f, 32.0f) - 16, my = std::fmod(y + (x / 32 % 2) * 32.0f, 64.0f) - 32;
            float motif = std::hypot(mx * 1.4f, my) < 5 ? 1.08f : 1;
            float mottle = 0.94f + 0.08f * hash01(x / 3, y / 3 + 17);
            c.at(x, y) = Vec3{0.2f, 0.23f, 0.29f} * (stripe * motif * mottle);
        }
    out.jpeg("lamppu_wall.jpg", c, 90, false);
}

// One object per material of `mesh`, all moved by `fn`: each part is culled
// by its own box, so none vanishes with a neighbour that left the view.
void movingParts(SceneBuilder& sb, const std::string& name, const Mesh& mesh, const PoseFn& fn, bool closed = true) {
    for (int id : sb.objectParts(name, mesh, -1, closed)) sb.animate(id, fn);
}
}  // namespace

BakedScene buildLamppu(TextureSink& out) {
    paintDesk(out);
    paintWall(out);
    SceneBuilder sb("lamppu.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tWood = sb.texture("wood.jpg");
    int tWall = sb.texture("lamppu_wall.jpg");
    int tDeskTop = sb.texture("lamppu_desk.jpg");
    int tFabric = sb.texture("fabric.jpg");
    int tMetal = sb.texture("metal.jpg");
    int tPlastic = sb.texture("plastic.jpg");
    int tChrome = sb.texture("chrome.jpg");
    int tConcrete = sb.texture("concrete.jpg");

    // Light, warm materials with a generous ambient share: the room reads
    // in the fill light, and the lamp's pool still stands out.
    int mDesk = sb.material(textured(tWood, {1.0f, 0.86f, 0.68f}, 0.32f));
    int mFloor = sb.material(textured(tWood, {0.62f, 0.5f, 0.42f}, 0.22f));
    int mWall = sb.material(textured(tWall, {0.8f, 0.8f, 0.8f}, 0.2f));
    int mDeskTop = sb.material(textured(tDeskTop, {1.0f, 0.95f, 0.9f}, 0.32f));
    int mCeil = sb.material(textured(tConcrete, {0.7f, 0.68f, 0.66f}, 0.3f));
    MaterialDesc lampPaint = reflective(tChrome, 0.2f, {0.2f, 0.55f, 0.95f}, tPlastic);
    lampPaint.ambient = {0.06f, 0.16f, 0.3f};
    int mLamp = sb.material(lampPaint);
    int mSteel = sb.material(reflective(tChrome, 0.6f, {0.75f, 0.75f, 0.78f}, tMetal));
    MaterialDesc bulb = matte({1, 0.95f, 0.8f}, 0);
    bulb.ambient = {1, 0.96f, 0.8f};
    int mBulb = sb.material(bulb);
    MaterialDesc inner = matte({1, 0.9f, 0.7f}, 0);
    inner.ambient = {0.85f, 0.75f, 0.55f};
    int mShadeIn = sb.material(inner);
    // Cloth-bound covers in clear colours, and cream page blocks.
    int mBookA = sb.material(textured(tFabric, {0.95f, 0.3f, 0.25f}, 0.35f));
    int mBookB = sb.material(textured(tFabric, {0.3f, 0.65f, 0.42f}, 0.35f));
    int mBookC = sb.material(textured(tFabric, {1.0f, 0.82f, 0.4f}, 0.35f));
    int mPages = sb.material(matte({0.8f, 0.77f, 0.68f}, 0.35f));
    // Loose paper under the lamp: kept off white so the pool does not burn out.
    int mPaper = sb.material(matte({0.72f, 0.7f, 0.64f}, 0.25f));
    int mMug = sb.material(reflective(tChrome, 0.15f, {0.9f, 0.9f, 0.88f}, tPlastic));
    int mCoffee = sb.material(matte({0.3f, 0.16f, 0.08f}, 0.3f));
    int mPencil = sb.material(matte({0.95f, 0.75f, 0.1f}, 0.35f));
    int mPencil2 = sb.material(matte({0.2f, 0.45f, 0.95f}, 0.35f));

    // Room: floor, ceiling and walls as objects of their own, so none is
    // culled with another that left the view.
    Mesh walls;
    append(walls, box({520, 300, 20}, mWall, 0, 1, 4, 120), {{0, 130, -80}, {}, {1, 1, 1}});
    append(walls, box({520, 300, 20}, mWall, 0, 1, 4, 120), {{0, 130, 260}, {}, {1, 1, 1}});
    for (int s = -1; s <= 1; s += 2) append(walls, box({20, 300, 420}, mWall, 0, 1, 4, 120), {{s * 260.0f, 130, 40}, {}, {1, 1, 1}});
    sb.place(sb.object("Floor", placed(box({520, 20, 420}, mFloor, 0, 1, 4, 150), {0, -10, 40})), {});
    sb.place(sb.object("Ceiling", placed(box({520, 20, 420}, mCeil, 0, 1, 4, 200), {0, 270, 40})), {});
    sb.place(sb.object("Walls", walls), {});

    // Desk: frame and legs, with a finely divided top for the light pool.
    Mesh desk = box({170, 4, 86}, mDesk, 1, 1, 1, 100);
    desk = placed(desk, {0, kDeskTop - 2.2f, 0});
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2)
            append(desk, box({5, kDeskTop - 4, 5}, mDesk, 1, 1, 1, 60), {{sx * 78.0f, (kDeskTop - 4) / 2, sz * 36.0f}, {}, {1, 1, 1}});
    append(desk, box({160, 12, 3}, mDesk, 1, 1, 1, 60), {{0, kDeskTop - 10, -38}, {}, {1, 1, 1}});
    int oDesk = sb.object("Desk", desk);
    sb.place(oDesk, {});
    Mesh top = heightField(kDeskW, kDeskD, 40, 22, [](float, float) { return 0.0f; }, mDeskTop, 80);
    for (auto& v : top.verts) v.uv = {v.p.x / kDeskW + 0.5f, v.p.z / kDeskD + 0.5f};
    int oTop = sb.object("DeskTop", top, -1, false);
    sb.place(oTop, {0, kDeskTop + 0.02f, 0});

    // Things on the desk, each its own object. A book is a cover (two boards
    // and a spine, which bound it) round a page block that shows at the head,
    // the tail and the fore-edge.
    auto book = [&](Vec3 size, int cover) {
        const float board = 0.5f;
        Mesh b;
        for (int s = -1; s <= 1; s += 2)
            append(b, box({size.x, board, size.z}, cover, 0.2f, 1), {{0, s * (size.y - board) / 2, 0}, {}, {1, 1, 1}});
        append(b, box({1.2f, size.y, size.z}, cover, 0.4f, 1), {{-(size.x - 1.2f) / 2, 0, 0}, {}, {1, 1, 1}});
        append(b, box({size.x - 1.6f, size.y - 2 * board, size.z - 0.8f}, mPages, 0.1f, 1), {{0.2f, 0, 0}, {}, {1, 1, 1}});
        return b;
    };
    sb.place(sb.object("BookRed", placed(book({30, 5, 22}, mBookA), {-52, kDeskTop + 2.5f, -14}, rotY(8))), {});
    sb.place(sb.object("BookGreen", placed(book({28, 4, 20}, mBookB), {-50, kDeskTop + 7, -14}, rotY(-5))), {});
    sb.place(sb.object("BookYellow", placed(book({24, 3.5f, 17}, mBookC), {-51, kDeskTop + 10.8f, -13}, rotY(15))), {});
    std::vector<Vec2> mugProf = {{0, 0}, {4.6f, 0}, {4.8f, 0.5f}, {4.8f, 10}, {4.3f, 10.2f}, {4.1f, 9.6f}, {4.1f, 1}, {0, 1}};
    Mesh mug = lathe(mugProf, 24, mMug, {1, 2, 3, 4, 6});
    append(mug, torus(2.8f, 0.7f, 16, 8, mMug), {{5.2f, 5.2f, 0}, rotX(90), {1, 1, 1}});
    append(mug, cylinder(4.05f, 7.4f, 24, mCoffee), {{0, 1, 0}, {}, {1, 1, 1}});
    sb.place(sb.object("Mug", placed(mug, {48, kDeskTop, 16}, rotY(-30))), {});
    Mesh papers;
    for (int i = 0; i < 3; ++i)
        append(papers, box({21 - i * 1.5f, 0.15f, 29.7f}, mPaper, 0, 1), {{2 + i * 1.5f, kDeskTop + 0.1f + i * 0.16f, 14}, rotY(-6 + i * 7.0f), {1, 1, 1}});
    sb.place(sb.object("Papers", papers), {});
    for (int i = 0; i < 3; ++i) {
        int mat = i == 1 ? mPencil2 : mPencil;
        Mesh pencil = cylinder(0.45f, 17, 6, mat);
        append(pencil, cone(0.45f, 2, 6, mat), {{0, 17, 0}, {}, {1, 1, 1}});
        Placement at{{18 + i * 2.0f, kDeskTop + 0.5f, 22 - i * 1.2f}, normalize(rotY(-60 + i * 12.0f) * rotZ(-90)), {1, 1, 1}};
        Mesh placedPencil;
        append(placedPencil, pencil, at);
        sb.place(sb.object("Pencil0" + std::to_string(i + 1), placedPencil), {});
    }

    // Where the head goes and where it looks, keyed over the whole scene.
    KeyTrack<Vec3> reach{{0, {10, 90, -8}},     {40, {10, 90, -8}},    {90, {-5, 125, 0}},   {150, {-18, 118, 0}},
                         {220, {-25, 112, -2}},  {290, {20, 120, 8}},   {350, {30, 110, 12}}, {420, {5, 130, 10}},
                         {480, {-10, 120, 6}},   {540, {10, 126, 4}},   {600, {0, 124, 8}},   {680, {5, 122, 6}},
                         {749, {5, 122, 6}}};
    KeyTrack<Vec3> look{{0, {5, 75, 0}},        {40, {5, 75, 0}},      {90, {0, 90, 60}},    {150, {-48, 85, -12}},
                        {220, {-52, 78, -14}},  {290, {46, 80, 16}},   {350, {48, 82, 18}},  {420, {10, 120, 200}},
                        {480, {4, 76, 16}},     {540, {-30, 80, 10}},  {600, {26, 77, -2}},  {680, {30, 76, -6}},
                        {749, {30, 76, -6}}};
    auto arm = [=](int f) {
        Vec3 h = kBase + (reach.at(static_cast<float>(f)) - kBase) * kScale;
        // Breathing bob while idle and a little shiver on waking.
        h.y += 0.8f * std::sin(f * 0.08f) + (f > 40 && f < 60 ? 0.6f * std::sin(f * 2.1f) : 0);
        return solveArm(h);
    };

    Mesh base = cylinder(13 * kScale, 3 * kScale, 32, mLamp, 1.2f * kScale);
    append(base, cylinder(3.2f * kScale, 7 * kScale, 16, mSteel, 0.5f * kScale), {{0, 3 * kScale, 0}, {}, {1, 1, 1}});
    movingParts(sb, "LampBase", base, [=](int f) { return Pose{kBase, rotY(arm(f).yaw)}; });
    movingParts(sb, "LampLowerArm", armMesh(kLower, mSteel, mLamp), [=](int f) {
        ArmPose a = arm(f);
        return Pose{a.shoulder, alongSegment(a.elbow - a.shoulder, a.yaw)};
    });
    movingParts(sb, "LampUpperArm", armMesh(kUpper, mSteel, mLamp), [=](int f) {
        ArmPose a = arm(f);
        return Pose{a.elbow, alongSegment(a.head - a.elbow, a.yaw)};
    });
    int tLook = sb.marker("LampLight.Target");
    sb.animate(tLook, [=](int f) { return Pose{look.at(static_cast<float>(f)), {}}; });
    // Head: shade opening along its own -y, bulb inside, aimed at the look target.
    Mesh head;
    // Profiles run from the rim up to the crown, so the outside faces out.
    std::vector<Vec2> shade = {{13.4f, -10}, {13, -9}, {10, -4}, {7, 2}, {6, 7}, {4, 9}, {0, 9}};
    append(head, lathe(shade, 28, mLamp, {5}));
    std::vector<Vec2> shadeIn = {{13.4f, -10}, {12.6f, -9.6f}, {9.5f, -4}, {6.5f, 2}, {5.5f, 6.5f}, {3.6f, 8}, {0, 8}};
    Mesh in = lathe(shadeIn, 28, mShadeIn);
    flipInsideOut(in);
    append(head, in);
    append(head, sphere(4.2f, 14, 8, mBulb), {{0, -1, 0}, {}, {1, 1, 1}});
    append(head, cylinder(2.2f, 6, 12, mSteel), {{0, 8, 0}, {}, {1, 1, 1}});
    head = placed(head, {}, {}, {kScale, kScale, kScale});
    movingParts(sb, "LampHead", head, [=](int f) {
        ArmPose a = arm(f);
        return Pose{a.head, aimAt(a.head, look.at(static_cast<float>(f)))};
    }, false);
    int lSpot = sb.light("LampLight", {LightKind::Spot, {1, 0.88f, 0.68f}, 1.9f, 40, 80}, tLook);
    sb.animate(lSpot, [=](int f) { return Pose{arm(f).head, {}}; });
    int tFill = sb.marker("Moonlight.Target");
    sb.place(tFill, {0, 60, 0});
    int lFill = sb.light("Moonlight", {LightKind::Directional, {0.35f, 0.45f, 0.75f}, 0.5f}, tFill);
    sb.place(lFill, {-200, 250, 250});
    // A dim warm light from the ceiling fills the room, so the walls and the
    // desk read while the lamp's pool stays the brightest thing on the desk.
    int lRoom = sb.light("RoomFill", {LightKind::Point, {1, 0.82f, 0.66f}, 0.26f});
    sb.place(lRoom, {-40, 230, 120});

    // Camera 0: slow push from the front-left while the lamp wakes.
    int t0 = sb.marker("Camera01.Target");
    int c0 = sb.camera("Camera01", {55, 1, 4000}, t0);
    KeyTrack<Vec3> p0{{0, {-125, 140, 165}}, {190, {-88, 126, 120}}};
    KeyTrack<Vec3> l0{{0, {10, 100, -8}}, {190, {0, 120, -4}}};
    sb.animate(c0, [=](int f) { return Pose{p0.at(static_cast<float>(f)), {}}; });
    sb.animate(t0, [=](int f) { return Pose{l0.at(static_cast<float>(f)), {}}; });
    // Camera 1: round the desk and close to the head, then a wide calm view.
    int t1 = sb.marker("Camera02.Target");
    int c1 = sb.camera("Camera02", {52, 1, 4000}, t1);
    KeyTrack<Vec3> p1{{191, {120, 120, 150}}, {280, {150, 105, 60}},  {350, {90, 95, 90}},
                      {420, {20, 110, 120}},  {480, {-90, 130, 130}}, {561, {-40, 140, 190}},
                      {749, {0, 150, 215}}};
    sb.animate(c1, [=](int f) { return Pose{p1.at(static_cast<float>(f)), {}}; });
    sb.animate(t1, [=](int f) {
        Vec3 h = arm(f).head;
        float wide = smoothstep((f - 500) / 80.0f);
        // Where the lamp looks counts for less than the lamp itself, and only
        // as far as the desk: the view stays on the lamp when it looks up
        // or out towards the viewer.
        Vec3 l = look.at(static_cast<float>(f));
        l = {l.x, std::min(l.y, 90.0f), std::min(l.z, 30.0f)};
        return Pose{lerp(h * 0.7f + l * 0.3f, Vec3{0, 105, -5}, wide), {}};
    });
    return sb.bake();
}

}  // namespace orv::scenegen
