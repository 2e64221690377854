// "hall.sol": a large closed hall with no sky box behind it. Two arcades of
// marble columns carry arched walls under a beamed ceiling; four globe
// lamps hang on chains over an inlaid stone nave and throw warm pools on
// the floor, while cool light falls in shafts from high windows on one
// side and a rose window glows at the far end. The globes carry the flare
// markers FLARE01 to FLARE04 at their centres and sway a little; each sits
// in nested additive shells that make its glow. Walls, floor and ceiling
// overlap at every edge, so the room is closed from any camera inside it.
// Cameras: 0 a dolly weaving between the right-hand columns down the hall
// to the rose window, 1 a dolly down the side aisle, 2 a rising crane down
// the nave under the lamps.
#include <cmath>

#include "kit/contact_shadow.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace orv::scenegen {

namespace {
constexpr int kFrames = 375;
constexpr float kHalfX = 900, kHalfZ = 1400, kHeight = 820;
constexpr float kColumnX = 450, kColumnTop = 470, kBay = 500, kColumnFoot = 62;
constexpr float kDrop = 470;  // ceiling to a globe's centre
constexpr float kGlobe = 16;
// The high windows on the -x wall, and the way their light falls (into the
// nave, down and a little towards -z).
constexpr float kWindowLow = 520, kWindowHigh = 760, kWindowHalfWidth = 80;
const Vec3 kSunward = normalize(Vec3{0.72f, -0.64f, -0.2f});

float fract(float v) { return v - std::floor(v); }

// Smooth value noise on a periodic lattice (period in cells), about -1..1.
float valueNoise(float x, float y, int period, int seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    auto h = [&](int a, int b) {
        a = ((a % period) + period) % period, b = ((b % period) + period) % period;
        return hash01(a * 131 + b, seed) * 2 - 1;
    };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return lerp(lerp(h(ix, iy), h(ix + 1, iy), sx), lerp(h(ix, iy + 1), h(ix + 1, iy + 1), sx), sy);
}

// The floor picture: one repeat covers the nave's width (x -450..450) and
// one bay (z 0..500), so the columns stand on its corners and the lamps
// hang over its middle. Limestone slabs, a dark band joining the column
// feet, and down the nave an inlaid strip with a roundel of red porphyry
// and green serpentine under each lamp. The columns' contact shadows are
// painted in (they never move).
Canvas paintFloor() {
    const int W = 512, H = 256;
    Canvas c(W, H);
    const Vec3 lime{0.82f, 0.76f, 0.64f}, slate{0.2f, 0.23f, 0.22f}, porphyry{0.62f, 0.12f, 0.09f};
    const Vec3 serpentine{0.1f, 0.38f, 0.26f}, gold{0.85f, 0.62f, 0.22f}, cream{0.9f, 0.86f, 0.76f};
    const Footprint foot = discFootprint(kColumnFoot, 8, 70);
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px) {
            const float x = (px + 0.5f) / W * 2 * kColumnX - kColumnX, z = (py + 0.5f) / H * kBay;
            const float u = (px + 0.5f) / W, v = (py + 0.5f) / H;
            // Slabs, each its own shade, with veins and worn joints.
            const int sx = static_cast<int>(std::floor(u * 4)), sz = static_cast<int>(std::floor(v * 2));
            Vec3 col = lime * (0.86f + 0.2f * hash01(sx * 7 + sz, 5));
            const float vein = std::fabs(valueNoise(u * 8 + 2 * valueNoise(u * 4, v * 4, 4, 2), v * 8, 8, 3));
            col = lerp(col, lime * 0.55f, 0.5f * (1 - clamp01(vein * 12)));
            col = col * (1 + 0.08f * valueNoise(u * 32, v * 32, 32, 4));
            const float jx = std::fabs(fract(u * 4 + 0.5f) - 0.5f) * kColumnX / 2, jz = std::fabs(fract(v * 2 + 0.5f) - 0.5f) * kBay / 2;
            if (std::min(jx, jz) < 1.6f) col = col * 0.55f;
            // The dark band along the column line, and a pad under each foot.
            const float dx = kColumnX - std::fabs(x), dz = std::min(z, kBay - z);
            if (dx < 34) col = slate * (0.9f + 0.15f * valueNoise(u * 64, v * 16, 64, 6));
            if (dx < 95 && dz < 95) col = (std::max(dx, dz) > 88 ? cream : slate * 0.8f);
            // The nave strip: borders, lozenges, and a roundel under the lamp.
            const float ax = std::fabs(x);
            if (ax < 175) {
                if (ax > 150) {
                    col = serpentine * (0.9f + 0.2f * valueNoise(u * 64, v * 8, 64, 7));
                } else if (ax > 144) {
                    col = cream;
                } else {
                    const float rz = z - kBay / 2, r = std::sqrt(x * x + rz * rz), a = std::atan2(rz, x);
                    // Lozenges between the roundels.
                    const float lx = std::fabs(fract(x / 48 + 0.5f) - 0.5f), lz = std::fabs(fract(z / 48) - 0.5f);
                    col = lx + lz < 0.42f ? (static_cast<int>(std::floor(z / 48)) % 2 ? gold : serpentine) : cream * 0.92f;
                    if (r < 142) {
                        if (r > 130) col = serpentine * 0.8f;
                        else if (r > 84) {
                            // A ring of triangles, alternating in colour.
                            const float k = fract(a / (2 * kPi) * 24);
                            const float t = (r - 84) / 46;
                            col = std::fabs(k - 0.5f) * 2 < 1 - t ? (static_cast<int>(std::floor(a / (2 * kPi) * 24 + 24)) % 2 ? porphyry : gold)
                                                                  : cream;
                        } else if (r > 74) col = cream;
                        else if (r > 70) col = serpentine;
                        else col = porphyry * (0.85f + 0.25f * valueNoise(u * 48, v * 24, 48, 8));
                    }
                }
            }
            // Contact shadows of the columns on the four corners.
            const float sxo = std::fabs(x) - kColumnX, szo = dz;
            col = col * (1 - 0.7f * foot.strength(sxo, szo));
            c.at(px, py) = col;
        }
    return c;
}

// Leaded glass of the high windows: pale, cool quarries with a coloured
// border. Kept below full white, so only the lamps read as the brightest
// things in the hall.
Canvas paintWindow() {
    const int W = 64, H = 128;
    Canvas c(W, H);
    const Vec3 pane{0.55f, 0.72f, 0.95f};
    const Vec3 border[3] = {{0.85f, 0.55f, 0.15f}, {0.7f, 0.12f, 0.12f}, {0.2f, 0.35f, 0.8f}};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            Vec3 col = pane * (0.8f + 0.2f * hash01(x / 8 + 9 * (y / 8), 3)) * (0.85f + 0.15f * v);
            const float e = std::min({u, 1 - u, v, 1 - v});
            if (e < 0.1f) col = border[(x / 6 + y / 6) % 3] * 0.9f;
            const float qa = std::fabs(fract(u * 4 + v * 8) - 0.5f), qb = std::fabs(fract(u * 4 - v * 8) - 0.5f);
            if (std::min(qa, qb) < 0.05f || e < 0.02f || std::fabs(e - 0.1f) < 0.012f) col = {0.05f, 0.05f, 0.06f};
            c.at(x, y) = col;
        }
    return c;
}

// The rose window: twelve petals of saturated glass round a golden centre,
// lead lines between.
Canvas paintRose() {
    const int S = 256;
    Canvas c(S, S);
    const Vec3 ruby{0.8f, 0.08f, 0.1f}, sapphire{0.12f, 0.25f, 0.9f}, emerald{0.1f, 0.6f, 0.3f}, amber{0.95f, 0.65f, 0.1f};
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float dx = (x + 0.5f) / S * 2 - 1, dy = (y + 0.5f) / S * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
            const float k = fract(a * 12), petal = std::fabs(k - 0.5f) * 2;
            Vec3 col;
            if (r < 0.22f) col = amber;
            else if (r < 0.62f) col = (r - 0.22f) / 0.4f < 1 - petal * petal ? (static_cast<int>(a * 12) % 2 ? ruby : sapphire) : emerald * 0.8f;
            else if (r < 0.9f) col = static_cast<int>(a * 24) % 2 ? sapphire : amber * 0.9f;
            else col = ruby * 0.7f;
            col = col * (0.8f + 0.2f * hash01(static_cast<int>(a * 96), static_cast<int>(r * 20)));
            const bool lead = std::fabs(r - 0.22f) < 0.015f || std::fabs(r - 0.62f) < 0.015f || std::fabs(r - 0.9f) < 0.015f ||
                              (r > 0.22f && (petal > 0.95f || (r > 0.62f && std::fabs(fract(a * 24) - 0.5f) > 0.47f)));
            if (lead || r > 0.99f) col = {0.04f, 0.04f, 0.05f};
            c.at(x, y) = col;
        }
    return c;
}

// A light shaft's picture: brightest at the window end (v = 0), fading out
// before the floor, with faint dust streaks along it.
Canvas paintShaft() {
    const int W = 64, H = 128;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            const float along = std::pow(1 - v, 1.4f);
            const float across = std::min(1.0f, std::min(u, 1 - u) * 8);
            const float streak = 0.75f + 0.25f * valueNoise(u * 8, 0.5f, 8, 11);
            c.at(x, y) = Vec3{1, 1, 1} * (along * across * streak);
        }
    return c;
}

// The lit patch a window throws on the floor: its panes as soft squares.
Canvas paintPatch() {
    const int W = 64, H = 128;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            const float edge = std::min(1.0f, std::min({u, 1 - u, v, 1 - v}) * 10);
            const float bars = std::min(std::fabs(fract(u * 2) - 0.5f), std::fabs(fract(v * 3) - 0.5f)) < 0.06f ? 0.45f : 1;
            c.at(x, y) = Vec3{1, 1, 1} * (edge * edge * bars);
        }
    return c;
}

// A quad a-b-c-d as a grid of n x n cells facing `facing`, texture u along
// a->b and v along a->d.
Mesh quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, int material, int n = 1) {
    auto P = [=](float u, float v) { return lerp(lerp(a, b, u), lerp(d, c, u), v); };
    const bool flip = dot(cross(b - a, d - a), facing) < 0;
    Mesh m = gridSurface(n, n, P, material, 1, 1, flip);
    return m;
}
}  // namespace

BakedScene buildHall(TextureSink& out) {
    out.jpeg("hall_floor.jpg", paintFloor(), 92);
    out.jpeg("hall_window.jpg", paintWindow(), 92);
    out.jpeg("hall_rose.jpg", paintRose(), 92);
    out.jpeg("hall_shaft.jpg", paintShaft(), 90);
    out.jpeg("hall_patch.jpg", paintPatch(), 90);

    SceneBuilder sb("hall.sol", kFrames);
    sb.setAmbient({1, 1, 1});

    int tFloor = sb.texture("hall_floor.jpg");
    int tMarble = sb.texture("marble.jpg");
    int tPlaster = sb.texture("plaster.jpg");
    int tWood = sb.texture("wood.jpg");
    int tMetal = sb.texture("metal.jpg");
    int tChromeWarm = sb.texture("chromewarm.jpg");
    int tDetail = sb.texture("detail.jpg");
    int tConcrete = sb.texture("concrete.jpg");
    int tWindow = sb.texture("hall_window.jpg");
    int tRose = sb.texture("hall_rose.jpg");
    int tShaft = sb.texture("hall_shaft.jpg");
    int tPatch = sb.texture("hall_patch.jpg");

    MaterialDesc floor = textured(tFloor, {0.95f, 0.92f, 0.88f}, 0.16f);
    floor.detailMap = tDetail;
    floor.detailAmount = 0.2f;
    int mFloor = sb.material(floor);
    int mMarble = sb.material(textured(tMarble, {0.92f, 0.9f, 0.88f}, 0.14f));
    int mPlaster = sb.material(textured(tPlaster, {0.85f, 0.72f, 0.56f}, 0.16f));
    int mWood = sb.material(textured(tWood, {0.7f, 0.5f, 0.34f}, 0.14f));
    int mCeiling = sb.material(textured(tConcrete, {0.5f, 0.42f, 0.36f}, 0.2f));
    int mBrass = sb.material(reflective(tChromeWarm, 0.55f, {0.75f, 0.55f, 0.25f}, tMetal));
    // Glass lit from outside: the colour is all ambient (the scene ambient
    // is white), nothing from the lights inside.
    auto glass = [](int tex, float level) {
        MaterialDesc m = textured(tex, {0, 0, 0}, 0);
        m.ambient = {level, level, level};
        return m;
    };
    int mWindow = sb.material(glass(tWindow, 0.6f));
    int mRose = sb.material(glass(tRose, 0.92f));
    // The globe is drawn added to the picture, so it writes no depth and
    // the flare at its centre shows whole; it saturates to white.
    MaterialDesc globe = translucent({0, 0, 0}, 0.99f, true);
    globe.ambient = {1, 0.94f, 0.8f};
    int mGlobe = sb.material(globe);
    MaterialDesc halo = translucent({0, 0, 0}, 0.057f, true);
    halo.ambient = {1, 0.7f, 0.4f};
    int mHalo = sb.material(halo);
    MaterialDesc shadeIn = matte({1, 0.85f, 0.6f}, 0);
    shadeIn.ambient = {0.7f, 0.46f, 0.22f};
    shadeIn.twoSided = true;
    int mShadeInside = sb.material(shadeIn);
    MaterialDesc shaft = translucent({0, 0, 0}, 0.2f, true);
    shaft.ambient = {0.42f, 0.6f, 1};
    shaft.baseTexture = tShaft;
    int mShaft = sb.material(shaft);
    MaterialDesc patch = translucent({0, 0, 0}, 0.2f, true);
    patch.ambient = {0.45f, 0.62f, 1};
    patch.baseTexture = tPatch;
    int mPatch = sb.material(patch);

    // Floor: one plane under the whole room, divided finely so the lamp
    // pools are round; its picture repeats per bay across the nave's width.
    Mesh floorMesh = heightField(2 * kHalfX + 200, 2 * kHalfZ + 200, 44, 64, [](float, float) { return 0.0f; }, mFloor, 1);
    for (auto& v : floorMesh.verts) v.uv = {v.p.x / (2 * kColumnX) + 0.5f, v.p.z / kBay};
    int oFloor = sb.object("Floor", floorMesh, -1, false);
    sb.place(oFloor, {});
    // Walls and ceiling overlap the floor and each other: no cracks.
    Mesh shell;
    for (int s = -1; s <= 1; s += 2) {
        append(shell, box({100, kHeight + 140, 2 * kHalfZ + 200}, mPlaster, 0, 1, 16, 300), {{s * (kHalfX + 50), kHeight / 2, 0}, {}, {1, 1, 1}});
        append(shell, box({2 * kHalfX + 200, kHeight + 140, 100}, mPlaster, 0, 1, 12, 300), {{0, kHeight / 2, s * (kHalfZ + 50)}, {}, {1, 1, 1}});
    }
    int oShell = sb.object("Walls", shell);
    sb.place(oShell, {});
    // Wood panelling along the lower walls, one object a wall: joined into
    // one, the four boards would make a hollow ring whose box holds the
    // low cameras.
    for (int s = -1; s <= 1; s += 2) {
        int side = sb.object(s < 0 ? "PanelLeft" : "PanelRight", box({16, 160, 2 * kHalfZ}, mWood, 3, 1, 8, 200));
        sb.place(side, {s * (kHalfX - 8), 80, 0});
        int end = sb.object(s < 0 ? "PanelFar" : "PanelNear", box({2 * kHalfX, 160, 16}, mWood, 3, 1, 8, 200));
        sb.place(end, {0, 80, s * (kHalfZ - 8)});
    }
    // Ceiling with beams across.
    // (Beams are an object of their own: each object's first material
    // group must span all of it, or the engine drops it with that group.)
    int oCeiling = sb.object("Ceiling", box({2 * kHalfX + 200, 60, 2 * kHalfZ + 200}, mCeiling, 0, 1, 10, 300));
    sb.place(oCeiling, {0, kHeight + 30, 0});
    Mesh beams;
    for (int k = -5; k <= 5; ++k) append(beams, box({2 * kHalfX, 50, 40}, mWood, 4, 1, 4, 200), {{0, -50, k * 250.0f}, {}, {1, 1, 1}});
    int oBeams = sb.object("Beams", beams);
    sb.place(oBeams, {0, kHeight + 30, 0});

    // Columns: base, fluted-looking shaft (many sides), capital.
    std::vector<Vec2> prof = {{0, 0}, {kColumnFoot, 0}, {kColumnFoot, 22}, {54, 28}, {48, 34}, {42, 40}, {38, 430},
                              {44, 440}, {52, 452}, {60, 462}, {60, kColumnTop}, {0, kColumnTop}};
    Mesh column = lathe(prof, 20, mMarble, {1, 2, 5, 6, 9, 10});
    Mesh columns, arcades;
    for (int s = -1; s <= 1; s += 2)
        for (int k = -2; k <= 2; ++k) append(columns, column, {{s * kColumnX, 0, k * kBay}, {}, {1, 1, 1}});
    int oColumns = sb.object("Columns", columns);
    sb.place(oColumns, {});
    // Arched walls over the columns: one bay outline per gap, extruded.
    std::vector<Vec2> bayOutline;
    float R = kBay / 2 - 60, H = kHeight + 20 - kColumnTop;
    bayOutline.push_back({-kBay / 2, 0});
    for (int i = 0; i <= 16; ++i) {
        float a = kPi - kPi * i / 16;
        bayOutline.push_back({R * std::cos(a), R * std::sin(a)});
    }
    bayOutline.push_back({kBay / 2, 0});
    bayOutline.push_back({kBay / 2, H});
    bayOutline.push_back({-kBay / 2, H});
    Mesh bay = extrude(bayOutline, 70, mPlaster, 30, 200);
    for (int s = -1; s <= 1; s += 2) {
        for (int k = -2; k < 2; ++k)
            append(arcades, bay, {{s * kColumnX, kColumnTop, (k + 0.5f) * kBay}, rotY(90), {1, 1, 1}});
        // Solid wall from the end columns to the end walls.
        for (int e = -1; e <= 1; e += 2)
            append(arcades, box({70, H + 10, kHalfZ - 2 * kBay + 40}, mPlaster, 0, 1, 2, 200),
                   {{s * kColumnX, kColumnTop + H / 2 - 5, e * (2 * kBay + (kHalfZ - 2 * kBay) / 2 - 10)}, {}, {1, 1, 1}});
    }
    int oArcades = sb.object("Arcades", arcades);
    sb.place(oArcades, {});

    // High windows along the -x wall, one per bay, arched at the top; the
    // light they let in falls through the arcade into the nave as shafts
    // and lies on the floor as lit patches.
    std::vector<Vec2> windowOutline;
    const float wh = kWindowHigh - kWindowLow - kWindowHalfWidth;
    windowOutline.push_back({-kWindowHalfWidth, 0});
    windowOutline.push_back({kWindowHalfWidth, 0});
    for (int i = 0; i <= 12; ++i) {
        float a = kPi * i / 12;
        windowOutline.push_back({kWindowHalfWidth * std::cos(a), wh + kWindowHalfWidth * std::sin(a)});
    }
    Mesh windowPane = extrude(windowOutline, 2, mWindow, 0, 1);
    for (auto& v : windowPane.verts) v.uv = {v.p.x / (2 * kWindowHalfWidth) + 0.5f, 1 - v.p.y / (kWindowHigh - kWindowLow)};
    Mesh windows, shafts, patches;
    for (int k = -3; k <= 2; ++k) {
        const float zc = (k + 0.5f) * kBay;
        append(windows, windowPane, {{-kHalfX + 1, kWindowLow, zc}, rotY(90), {1, 1, 1}});
        // The shaft: the window's rectangle carried along the light until
        // its upper edge meets the floor (the floor hides the rest).
        const float len = kWindowHigh / -kSunward.y;
        Vec3 w[4] = {{-kHalfX + 4, kWindowHigh, zc - kWindowHalfWidth}, {-kHalfX + 4, kWindowHigh, zc + kWindowHalfWidth},
                     {-kHalfX + 4, kWindowLow, zc + kWindowHalfWidth}, {-kHalfX + 4, kWindowLow, zc - kWindowHalfWidth}};
        Vec3 mid = (w[0] + w[2]) * 0.5f + kSunward * (len / 2);
        for (int e = 0; e < 4; ++e) {
            Vec3 a = w[e], b = w[(e + 1) % 4];
            Vec3 outward = ((a + b) * 0.5f + kSunward * (len / 2)) - mid;
            append(shafts, quad(a, b, b + kSunward * len, a + kSunward * len, outward, mShaft, 1));
        }
        // The patch: the window's rectangle where the light meets the floor.
        auto onFloor = [](Vec3 p) { return p + kSunward * (p.y / -kSunward.y) + Vec3{0, 0.6f, 0}; };
        append(patches, quad(onFloor(w[3]), onFloor(w[2]), onFloor(w[1]), onFloor(w[0]), {0, 1, 0}, mPatch, 2));
    }
    int oWindows = sb.object("Windows", windows);
    sb.place(oWindows, {});
    int oShafts = sb.object("LightShafts", shafts, -1, false);
    sb.place(oShafts, {});
    int oPatches = sb.object("LightPatches", patches, -1, false);
    sb.place(oPatches, {});
    // The rose window high on the far wall (-z), facing into the hall.
    const float roseR = 190, roseY = 575;
    Mesh rose = gridSurface(48, 6, [=](float u, float v) {
        float a = u * 2 * kPi;
        return Vec3{roseR * v * std::cos(a), roseY + roseR * v * std::sin(a), -kHalfZ + 1};
    }, mRose, 1, 1, true);
    for (auto& v : rose.verts) v.uv = {v.p.x / (2 * roseR) + 0.5f, (v.p.y - roseY) / (2 * roseR) + 0.5f};
    int oRose = sb.object("RoseWindow", rose, -1, false);
    sb.place(oRose, {});

    // Lamps: a long chain from the ceiling, a brass shade and an opal
    // globe, each swaying. The globe and its glow shells hang from the
    // lamp; the flare marker sits at the globe's centre.
    for (int i = 0; i < 4; ++i) {
        float z = -750 + i * 500.0f;
        Mesh lamp;
        std::vector<Vec3> chain;
        for (int k = 0; k <= 10; ++k) chain.push_back({0, -k * (kDrop - 40) / 10, 0});
        append(lamp, tube(chain, 1.8f, 6, mBrass));
        std::vector<Vec2> shade = {{0, -kDrop + 10}, {36, -kDrop + 10}, {33, -kDrop + 16}, {21, -kDrop + 30},
                                   {8, -kDrop + 42}, {4, -kDrop + 46}, {0, -kDrop + 48}};
        append(lamp, lathe(shade, 24, mBrass, {1, 2}));
        std::vector<Vec2> inside = {{0, -kDrop + 12}, {32, -kDrop + 12}, {20, -kDrop + 29}, {7, -kDrop + 41}, {0, -kDrop + 42}};
        Mesh inner = lathe(inside, 24, mShadeInside, {1});
        flipInsideOut(inner);
        append(lamp, inner);
        int oLamp = sb.object("Lamp0" + std::to_string(i + 1), lamp, -1, false);
        float phase = i * 1.7f;
        sb.animate(oLamp, [=](int f) {
            float sway = 2.2f * std::sin(f * 0.05f + phase);
            return Pose{{0, kHeight, z}, normalize(rotZ(sway) * rotX(0.8f * std::cos(f * 0.043f + phase)))};
        });
        int oGlobe = sb.object("Globe0" + std::to_string(i + 1), sphere(kGlobe, 20, 12, mGlobe), oLamp);
        sb.place(oGlobe, {0, -kDrop, 0});
        // Glow: shells growing by a fixed ratio, each adding a little light,
        // so the glow fades outward in fine steps.
        Mesh shells;
        for (int k = 0; k < 24; ++k) append(shells, sphere(kGlobe * 1.1f * std::pow(1.083f, static_cast<float>(k)), 20, 12, mHalo));
        int oHalo = sb.object("Glow0" + std::to_string(i + 1), shells, oLamp);
        sb.place(oHalo, {0, -kDrop, 0});
        int flare = sb.marker("FLARE0" + std::to_string(i + 1), oLamp);
        sb.place(flare, {0, -kDrop, 0});
        int pool = sb.marker("Pool0" + std::to_string(i + 1), oLamp);
        sb.place(pool, {0, -kHeight, 0});
        int light = sb.light("LampLight0" + std::to_string(i + 1), {LightKind::Spot, {1, 0.6f, 0.26f}, 0.8f, 40, 105}, pool, flare);
        sb.place(light, {});
    }
    // Cool light from the high windows, along the shafts.
    int tSun = sb.marker("Sun.Target");
    sb.place(tSun, kSunward * 100.0f);
    int lSun = sb.light("WindowLight", {LightKind::Directional, {0.38f, 0.56f, 1}, 0.6f}, tSun);
    sb.place(lSun, {});
    // Warm light thrown back up from the lit floor onto the ceiling and beams.
    int tBounce = sb.marker("Bounce.Target");
    sb.place(tBounce, {0, 800, 0});
    int lBounce = sb.light("Bounce", {LightKind::Directional, {0.9f, 0.55f, 0.3f}, 0.35f}, tBounce);
    sb.place(lBounce, {200, 0, -300});
    // A faint cool fill from the rose window down the hall.
    int tRoseFill = sb.marker("RoseFill.Target");
    sb.place(tRoseFill, {0, 0, 0});
    int lRoseFill = sb.light("RoseFill", {LightKind::Directional, {0.55f, 0.35f, 0.8f}, 0.25f}, tRoseFill);
    sb.place(lRoseFill, {0, roseY, -kHalfZ});

    // Camera 0: a dolly down the hall weaving between the +x columns (in
    // the aisle beside a column, in the nave between two), looking across
    // the nave at the lamps ahead, and ending on the rose window.
    int t0 = sb.marker("Camera01.Target");
    int c0 = sb.camera("Camera01", {62, 2, 8000}, t0);
    auto dollyZ = [](float f) { return 1250 - 2100 * (0.4f * (f / 363) + 0.6f * smoothstep(f / 363)); };
    sb.animate(c0, [=](int f) {
        float z = dollyZ(static_cast<float>(f));
        float weave = kColumnX - 170 * std::cos(kPi * z / kBay);
        // Out into the nave for the last look at the rose window.
        float x = lerp(weave, 160, smoothstep(ramp(static_cast<float>(f), 270, 363)));
        return Pose{{x, 150 + 40 * std::sin(f * 0.02f), z}, {}};
    });
    KeyTrack<Vec3> look0{{0, {-300, 300, 500}}, {90, {-100, 380, -300}}, {180, {-350, 330, -500}}, {280, {-60, 450, -1200}}, {363, {0, 560, -1400}}};
    // The eye looks round as it goes: a sway across the nave that settles
    // for the last look.
    sb.animate(t0, [=](int f) {
        float sway = 1 - 0.3f * smoothstep(ramp(static_cast<float>(f), 250, 330));
        return Pose{look0.at(static_cast<float>(f)) + Vec3{220 * std::sin(f * 0.06f), 60 * std::sin(f * 0.08f), 0} * sway, {}};
    });
    // Camera 1: a dolly down the side aisle, between columns and wall.
    int t1 = sb.marker("Camera02.Target");
    int c1 = sb.camera("Camera02", {60, 2, 8000}, t1);
    sb.animate(c1, [](int f) { return Pose{{680, 170, 1250 - f * 5.0f}, {}}; });
    sb.animate(t1, [](int f) { return Pose{{0, 260, 700 - f * 5.0f}, {}}; });
    // Camera 2: a rising crane down the nave, passing beside and under the
    // lamps, turning from the floor's inlay up to the far lamps and at
    // last across to the high windows and their light.
    int t2 = sb.marker("Camera03.Target");
    int c2 = sb.camera("Camera03", {60, 2, 8000}, t2);
    KeyTrack<Vec3> p2{{0, {-90, 80, 1300}}, {120, {-100, 110, 620}}, {240, {140, 180, -60}}, {374, {200, 260, -900}}};
    KeyTrack<Vec3> l2{{0, {250, 40, 600}}, {120, {-150, 250, -100}}, {240, {150, 330, -800}}, {374, {-450, 300, -200}}};
    sb.animate(c2, [=](int f) { return Pose{p2.at(static_cast<float>(f)), {}}; });
    sb.animate(t2, [=](int f) { return Pose{l2.at(static_cast<float>(f)) + Vec3{150 * std::sin(f * 0.045f), 40 * std::sin(f * 0.06f), 0}, {}}; });
    return sb.bake();
}

}  // namespace orv::scenegen
