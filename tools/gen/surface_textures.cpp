// Tiling surface textures of the shared scene library: brick, plaster,
// asphalt, floor tiles, marble, concrete, wood, fabric, felt and wallpaper,
// all 256 x 256. Each is built from a layout (bricks, tiles, planks,
// threads), tileable noise for colour and wear, and a height field whose
// shading is baked in with light from the upper left. Every noise term uses
// whole periods per texture, so the pictures repeat without seams.
#include "noise.h"
#include "scene_textures.h"

namespace orv::gen {
namespace {

// The layouts below rely on their cell sizes dividing this evenly: bricks of 64 x 32, tiles of
// 128, planks of 64 and threads of 4 pixels. Another size has to keep that, or the patterns break
// at the texture edge.
constexpr int kSize = 256;

// Albedo times baked light: the light term stays near 1 on flat ground.
Picture lit(const Picture& albedo, const Field& height, float strength, float ambient = 0.45f) {
    const Field light = shade(height, strength, -0.5f, -0.6f, 0.62f, true);
    // What shade() returns for level ground, about 0.622, from the same light vector as the call
    // above; the two must be changed together. Dividing by it makes the factor exactly ambient +
    // (1 - ambient) = 1 on the flat.
    const float flat = 0.62f / std::sqrt(0.25f + 0.36f + 0.3844f);
    Picture out = albedo;
    for (size_t i = 0; i < out.px.size(); ++i)
        out.px[i] = albedo.px[i] * (ambient + (1.0f - ambient) * light.v[i] / flat);
    return out;
}

// Shortest distance around a loop of the given period, so shapes near one edge continue at the
// other: a difference of 0.9 with period 1 gives 0.1.
inline float wrapDist(float a, float period) {
    float d = std::fmod(std::fabs(a), period);
    return std::min(d, period - d);
}

// Four bricks across and eight courses down. One mask, inside, blends brick and mortar in both
// colour and height, so the baked shading follows the chipped outline.
Picture brick() {
    constexpr int kBrickW = 64, kBrickH = 32;
    constexpr float kMortar = 2.6f;
    Picture albedo(kSize, kSize);
    Field height(kSize, kSize);
    static const Rgb kTones[] = {rgb8(150, 62, 44), rgb8(168, 78, 52), rgb8(125, 50, 38),
                                 rgb8(160, 92, 62), rgb8(140, 58, 48), rgb8(110, 46, 36)};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            const int course = y / kBrickH;
            // Odd courses move by half a brick. Wrapping before the division gives both halves of
            // a brick cut by the texture edge the same index, and so the same tone: in course 1, x
            // = 240 becomes 16 and x = 10 becomes 42, both column 0.
            const int shifted = (x + (course & 1) * (kBrickW / 2)) % kSize;
            const int index = shifted / kBrickW + course * 8;
            const float lx = float(shifted % kBrickW) + 0.5f, ly = float(y % kBrickH) + 0.5f;
            // Distance in pixels to the nearest side of the brick's cell, from 0.5 at the border
            // to 15.5 in the middle.
            const float edge = std::min(std::min(lx, float(kBrickW) - lx), std::min(ly, float(kBrickH) - ly));
            // Chipped, uneven arrises.
            const float chip = 1.6f * fbm2(u, v, 16, 3, 0.5f, 11) + 1.2f * std::max(0.0f, fbm2(u, v, 32, 2, 0.5f, 12));
            // Adding chip to the distance moves the outline: positive values let the brick reach
            // further into the joint, negative ones eat into it. Without it the change from mortar
            // to brick would run from 2.1 to 5.1 pixels.
            const float inside = smoothstep(kMortar - 0.5f, kMortar + 2.5f, edge + chip);
            const uint32_t h = hash3(index, 0, 0, 21);
            Rgb tone = kTones[h % 6];
            tone = tone * (0.88f + 0.24f * unitFloat(hash32(h)));
            const float mottle = fbm2(u, v, 8, 5, 0.55f, 13);
            // The brick's hash picks one of eight seeds, so burn marks stop at the joints instead
            // of running across neighbouring bricks.
            const float burn = smoothstep(0.2f, 0.7f, fbm2(u, v, 4, 3, 0.5f, 14 + (h & 7)));
            Rgb b = tone * (1.0f + 0.18f * mottle);
            b = mix(b, rgb8(60, 30, 28), 0.35f * burn);
            // A hash per pixel has no link between neighbours, so it needs no period to tile.
            const float speck = unitFloat(hash3(x, y, 3, 15));
            if (speck > 0.985f) b = b * 0.6f;
            const Rgb mortar = rgb8(168, 160, 146) * (0.85f + 0.2f * fbm2(u, v, 32, 3, 0.5f, 16));
            albedo.at(x, y) = mix(mortar, b, inside);
            // Rounds the brick's border: the factor is 0.75 at the mortar line and reaches 1 six
            // pixels further in, which makes the face rise from 2.25 to 3.
            const float brickRelief = 1.0f - 0.25f * std::pow(1.0f - smoothstep(kMortar, kMortar + 6.0f, edge), 2.0f);
            height.at(x, y) = inside * (3.0f * brickRelief + 0.35f * fbm2(u, v, 32, 3, 0.5f, 17)) +
                              (1.0f - inside) * 0.5f * fbm2(u, v, 64, 2, 0.5f, 18);
        }
    }
    return lit(albedo, height, 1.4f);
}

// Stains, streaks and cracks are painted over a mottled base, each darkening what lies under it;
// stains and cracks are also cut into the height field.
Picture plaster() {
    Picture albedo(kSize, kSize);
    Field height(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            Rgb c = rgb8(196, 186, 164) * (1.0f + 0.08f * fbm2(u, v, 4, 5, 0.55f, 31));
            // Water stains with darker tide lines, and streaks running down.
            const float s = fbm2(u, v, 2, 5, 0.55f, 32);
            // Stain and tide read the same noise value s. The stain starts at s = 0.05, exactly
            // where the tide line peaks, so the dark line follows the stain's outline; at s =
            // 0.075 it has already dropped to 0.37.
            const float stain = smoothstep(0.05f, 0.25f, s);
            const float tide = std::exp(-std::pow((s - 0.05f) / 0.025f, 2.0f));
            // 24 periods across against 2 down stretch the noise into vertical streaks. The
            // periods passed to noise2 must equal the multipliers of u and v, or the streaks would
            // not meet at the edges.
            const float streak = std::max(0.0f, noise2(u * 24.0f, v * 2.0f, 24, 2, 33)) *
                                 smoothstep(-0.1f, 0.3f, fbm2(u, v, 3, 3, 0.5f, 34));
            c = mix(c, rgb8(150, 132, 100), 0.45f * stain);
            c = mix(c, rgb8(110, 92, 70), 0.35f * tide + 0.35f * streak);
            // Grime gathering low on the wall repeat unit.
            c = c * (1.0f - 0.12f * smoothstep(0.2f, 0.9f, fbm2(u, v, 1, 4, 0.5f, 35)));
            // Hairline cracks along cell borders where a mask allows them.
            const Cellular cell = cellular2(u, v, 5, 0.9f, 36);
            // The difference of the two nearest distances falls to zero on the border between two
            // cells, which gives thin lines; the second factor lets them show only in patches.
            const float crack = (1.0f - smoothstep(0.0f, 0.03f, cell.f2 - cell.f1)) *
                                smoothstep(0.15f, 0.35f, fbm2(u, v, 3, 2, 0.5f, 37));
            c = mix(c, rgb8(70, 62, 52), 0.75f * crack);
            albedo.at(x, y) = c;
            height.at(x, y) = 0.9f * fbm2(u, v, 16, 5, 0.6f, 38) - 1.2f * crack - 0.3f * stain;
        }
    return lit(albedo, height, 1.2f, 0.55f);
}

// Stones are one per noise cell, with grit per pixel and wet patches laid over both.
Picture asphalt() {
    Picture albedo(kSize, kSize);
    Field height(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            const Cellular stones = cellular2(u, v, 64, 1.0f, 41);
            // Cells whose value is 0.35 or less stay without a stone. The others are solid out to
            // a distance of 0.2 and fade out by 0.36.
            const float stone = (unitFloat(stones.id) > 0.35f) ? 1.0f - smoothstep(0.2f, 0.36f, stones.f1) : 0.0f;
            // Hashing the id again keeps a stone's brightness apart from the test above, which
            // already limits the first value to more than 0.35. This local hides the function
            // shade() inside the loop; only lit() needs that one.
            const float shade = 0.5f + 0.7f * unitFloat(hash32(stones.id));
            Rgb c = rgb8(50, 50, 53) * (1.0f + 0.15f * fbm2(u, v, 8, 4, 0.5f, 42));
            c = mix(c, rgb8(78, 76, 74) * shade, stone * 0.55f);
            const float grit = unitFloat(hash3(x, y, 1, 43));
            c = c * (0.9f + 0.2f * grit);
            // Wet patches: darker, smoother and a little blue.
            const float wet = smoothstep(0.0f, 0.25f, fbm2(u, v, 2, 5, 0.5f, 44));
            c = mix(c, rgb8(22, 24, 30), 0.6f * wet);
            albedo.at(x, y) = c;
            // Wetness scales the whole relief down, so a fully wet spot is level and takes no
            // shading from stones or grit.
            height.at(x, y) = (1.0f - wet) * (stone * 1.5f * (1.0f - stones.f1) + 0.4f * grit);
        }
    return lit(albedo, height, 1.0f, 0.5f);
}

Picture tiles() {
    // 2 x 2 glazed tiles, alternating cream and slate, with grout lines.
    constexpr int kTile = kSize / 2;
    Picture albedo(kSize, kSize);
    Field height(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            const int tx = x / kTile, ty = y / kTile;
            const float lx = float(x % kTile) + 0.5f, ly = float(y % kTile) + 0.5f;
            const float edge = std::min(std::min(lx, float(kTile) - lx), std::min(ly, float(kTile) - ly));
            // With two tiles each way the colours also alternate across the texture edge; an odd
            // count would put two equal tiles side by side there.
            const bool dark = ((tx + ty) & 1) != 0;
            // Each of the four tiles has its own seed, 51 to 54, so veins break at the grout as in
            // separately cut pieces.
            const float veins = turbulence2(u, v, 4, 5, 51 + uint32_t(tx * 2 + ty));
            Rgb c = dark ? rgb8(58, 66, 78) : rgb8(222, 212, 188);
            c = c * (1.0f + 0.06f * fbm2(u, v, 8, 4, 0.5f, 52));
            // Veins lie where the turbulence is close to zero, and are gone at 0.12.
            c = mix(c, dark ? rgb8(100, 110, 122) : rgb8(170, 150, 120), 0.35f * (1.0f - smoothstep(0.0f, 0.12f, veins)));
            // Pure grout reaches 2 pixels in from each tile's border, so joints are about 4 pixels
            // wide. The bevel below climbs until 9 pixels and is level from there.
            const float inside = smoothstep(2.0f, 3.5f, edge);
            const Rgb grout = rgb8(120, 114, 104) * (0.9f + 0.15f * fbm2(u, v, 64, 2, 0.5f, 53));
            albedo.at(x, y) = mix(grout, c, inside);
            // A rounded bevel just inside the edge.
            height.at(x, y) = inside * (2.0f * smoothstep(2.0f, 9.0f, edge)) + 0.05f * fbm2(u, v, 32, 2, 0.5f, 54);
        }
    return lit(albedo, height, 1.3f, 0.55f);
}

// Polished stone without relief: the colours are returned directly, with no pass through lit().
Picture marble() {
    Picture p(kSize, kSize);
    fill(p, [](float u, float v) {
        const float t = turbulence2(u, v, 2, 6, 61);
        // Veins follow the zero crossings of a sine wave whose phase is bent by turbulence. The
        // factors of u and v must stay whole numbers so that the wave closes at the edges; 2 and 1
        // make the bands slant.
        const float a = std::sin(2.0f * kPi * (u * 2.0f + v * 1.0f) + 7.0f * t);
        const float vein = 1.0f - smoothstep(0.0f, 0.22f, std::fabs(a));
        // A thinner second set with factors 3 and -2, slanting the other way so that it crosses
        // the first.
        const float fine = 1.0f - smoothstep(0.0f, 0.08f, std::fabs(std::sin(2.0f * kPi * (u * 3.0f - v * 2.0f) + 9.0f * turbulence2(u, v, 4, 5, 62))));
        Rgb c = rgb8(236, 232, 224) * (1.0f + 0.04f * fbm2(u, v, 4, 4, 0.5f, 63));
        c = mix(c, rgb8(205, 200, 196), 0.3f * (0.5f + 0.5f * fbm2(u, v, 2, 4, 0.5f, 64)));
        c = mix(c, rgb8(110, 110, 122), 0.7f * vein);
        c = mix(c, rgb8(150, 140, 135), 0.4f * fine);
        return c;
    });
    return p;
}

Picture concrete() {
    Picture albedo(kSize, kSize);
    Field height(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            Rgb c = rgb8(142, 140, 134) * (1.0f + 0.12f * fbm2(u, v, 4, 6, 0.55f, 71));
            c = mix(c, rgb8(110, 112, 108), 0.3f * smoothstep(0.1f, 0.4f, fbm2(u, v, 2, 4, 0.5f, 72)));
            const Cellular pores = cellular2(u, v, 40, 1.0f, 73);
            // Only cells with a value above 0.75 get a pore, dark out to a distance of 0.08 and
            // gone at 0.16.
            const float pore = (unitFloat(pores.id) > 0.75f) ? 1.0f - smoothstep(0.08f, 0.16f, pores.f1) : 0.0f;
            // Formwork: a board joint across the middle and two tie holes.
            const float joint = std::exp(-std::pow((v - 0.5f) * kSize / 1.2f, 2.0f));
            float tie = 0.0f;
            for (float tu : {0.25f, 0.75f}) {
                // Holes are centred at pixels (64, 64) and (192, 64), with a flat core of 5 pixels
                // fading out at 7. The vertical distance needs no wrap since they end far from the
                // top and bottom edges.
                const float d = std::hypot(wrapDist(u - tu, 1.0f), v - 0.25f) * kSize;
                tie = std::max(tie, 1.0f - smoothstep(5.0f, 7.0f, d));
            }
            c = mix(c, rgb8(70, 70, 68), 0.7f * pore + 0.35f * joint);
            c = mix(c, rgb8(60, 58, 56), 0.8f * tie);
            albedo.at(x, y) = c;
            // Uses the same masks as the colour, so each dark mark is also a dent; the tie holes
            // are deepest.
            height.at(x, y) = 0.5f * fbm2(u, v, 32, 4, 0.5f, 74) - 1.5f * pore - 1.0f * joint - 2.0f * tie;
        }
    return lit(albedo, height, 1.0f, 0.55f);
}

Picture wood() {
    // Four planks running along u, each with its own tone, grain and a butt joint.
    constexpr int kPlanks = 4;
    Picture albedo(kSize, kSize);
    Field height(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            // Integer division selects the plank and pv is the position across it, 0 to 1: row 130
            // falls in plank 2 with pv near 0.04.
            const int plank = y * kPlanks / kSize;
            const float pv = v * kPlanks - float(plank);
            const uint32_t h = hash3(plank, 0, 0, 81);
            // Growth rings cut lengthwise: long lines along the plank that
            // drift slowly across it, sharp dark latewood, fine fibres.
            const float drift = 0.9f * fbm2(u, v, 2, 3, 0.5f, 82 + (h & 15)) +
                                0.25f * noise2(u * 4.0f, v * 16.0f, 4, 16, 85 + (h & 15));
            // Six rings per plank, bent by the drift and offset by the plank's hash. The lines do
            // not match between planks; the dark seam covers the jump.
            const float rings = fractf(pv * 6.0f + drift * 2.2f + unitFloat(h) * 3.0f);
            // Latewood darkens slowly from 0.45, then drops to zero between 0.96 and 1, so there
            // is no hard step where fractf() returns to 0.
            const float late = std::pow(smoothstep(0.45f, 1.0f, rings), 2.0f) * (1.0f - smoothstep(0.96f, 1.0f, rings));
            const float fibres = noise2(u * 8.0f, v * 256.0f, 8, 256, 86);
            const float pores = std::max(0.0f, noise2(u * 64.0f, v * 512.0f, 64, 512, 83));
            Rgb c = mix(rgb8(200, 150, 98), rgb8(172, 120, 74), unitFloat(hash32(h)));
            c = mix(c, rgb8(118, 72, 40), 0.6f * late);
            c = c * (1.0f + 0.07f * fibres);
            c = c * (1.0f - 0.12f * pores) * (1.0f + 0.08f * fbm2(u, v, 8, 3, 0.5f, 84));
            // One butt joint per plank at a hashed position, measured round the loop so that a
            // joint near the edge is complete.
            const float joint = wrapDist(u - unitFloat(hash32(h + 1)), 1.0f) * kSize;
            // Distance to the plank's long side in pixels, at most 32. The nearer of side and
            // joint decides the seam, which is full at 0.5 pixels and gone at 1.8, so it is mostly
            // the two rows either side of a boundary that darken.
            const float gapV = std::min(pv, 1.0f - pv) * kSize / kPlanks;
            const float gap = std::min(joint, gapV);
            const float seam = 1.0f - smoothstep(0.5f, 1.8f, gap);
            c = mix(c, rgb8(45, 28, 16), seam);
            albedo.at(x, y) = c;
            height.at(x, y) = -2.0f * seam + 0.2f * late - 0.2f * pores;
        }
    return lit(albedo, height, 1.0f, 0.6f);
}

Picture fabric() {
    // Plain weave: 4-pixel threads passing over and under each other.
    constexpr int kThread = 4;
    Picture albedo(kSize, kSize);
    Field height(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            const int i = x / kThread, j = y / kThread;
            // Crossings alternate like a chessboard. There are 64 threads each way, an even
            // number, so the alternation continues over the edges.
            const bool warpOnTop = ((i + j) & 1) == 0;
            const float lx = (float(x % kThread) + 0.5f) / kThread, ly = (float(y % kThread) + 0.5f) / kThread;
            const float across = warpOnTop ? lx : ly;  // position across the visible thread
            const float along = warpOnTop ? ly : lx;
            // Rounded cross-section of the thread: the four pixels get about 0.38, 0.92, 0.92 and
            // 0.38. The arch then lowers the thread toward both ends of the crossing, where it
            // dips under the next one.
            const float profile = std::sin(across * kPi);
            const float arch = 0.6f + 0.4f * std::sin(along * kPi);
            // Separate seeds for the two thread directions, so colour flecks do not run from one
            // into the other.
            const float heather = 0.5f + 0.5f * noise2(u * 64.0f, v * 64.0f, 64, 64, warpOnTop ? 91 : 92);
            // Undyed linen: scenes tint it (book cloth, upholstery).
            Rgb c = warpOnTop ? rgb8(214, 208, 196) : rgb8(194, 188, 178);
            c = c * (0.75f + 0.35f * heather) * (1.0f + 0.1f * fbm2(u, v, 4, 3, 0.5f, 93));
            // The gaps are already darkened in the albedo, down to no less than 0.55, and the same
            // relief is shaded again by lit(); the high ambient of 0.7 keeps the two from adding
            // up too strongly.
            albedo.at(x, y) = c * (0.55f + 0.45f * profile * arch);
            height.at(x, y) = profile * arch;
        }
    return lit(albedo, height, 1.2f, 0.7f);
}

// Colour noise alone, without a height field; the speckle varies each pixel by up to 7 per cent
// around its value.
Picture felt() {
    Picture p(kSize, kSize);
    fill(p, [](float u, float v) {
        const float fibres = fbm2(u, v, 64, 3, 0.7f, 101);
        const float mottle = fbm2(u, v, 4, 4, 0.5f, 102);
        return rgb8(28, 112, 58) * (1.0f + 0.12f * fibres + 0.06f * mottle);
    });
    // Single-pixel fibre speckle.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) p.at(x, y) = p.at(x, y) * (0.93f + 0.14f * unitFloat(hash3(x, y, 0, 103)));
    return p;
}

Picture wallpaper() {
    // A damask-like motif on a 4 x 4 grid over fine stripes, somewhat faded.
    Picture p(kSize, kSize);
    fill(p, [](float u, float v) {
        // Position within the motif's cell, with the centre at 0.
        const float cu = fractf(u * 4.0f) - 0.5f, cv = fractf(v * 4.0f) - 0.5f;
        // Half-drop repeat: every other column is shifted by half a motif.
        const int column = int(std::floor(u * 4.0f));
        // The shift is wrapped within the cell, so the vertical period is unchanged. Four columns
        // keep odd beside even across the texture edge.
        const float cv2 = (column & 1) ? fractf(v * 4.0f + 0.5f) - 0.5f : cv;
        const float r = std::hypot(cu, cv2 * 0.8f);
        const float a = std::atan2(cv2, cu);
        // Outline radius by angle, with four lobes: 0.36 along the axes and 0.16 on the diagonals.
        // With the 0.8 factor above, the upright lobes reach 0.45, still inside the cell's half
        // size of 0.5.
        const float petal = 0.22f + 0.1f * std::cos(4.0f * a) + 0.04f * std::cos(8.0f * a);
        const float motif = 1.0f - smoothstep(petal - 0.02f, petal + 0.01f, r);
        const float ring = std::exp(-std::pow((r - petal - 0.06f) / 0.012f, 2.0f));
        const float centre = 1.0f - smoothstep(0.05f, 0.07f, r);
        const float stripe = std::exp(-std::pow((fractf(u * 16.0f) - 0.5f) / 0.05f, 2.0f));
        Rgb c = rgb8(70, 96, 82);
        c = mix(c, rgb8(84, 112, 96), 0.5f * stripe);
        // The centre disc, at most 0.07 in radius, lies wholly within the motif, so the difference
        // cannot go negative; there the gold weight falls from 0.85 to about 0.26.
        c = mix(c, rgb8(176, 156, 98), 0.85f * (motif - centre * 0.7f) + 0.7f * ring);
        const float age = fbm2(u, v, 3, 5, 0.55f, 111);
        c = c * (1.0f + 0.1f * age) * (1.0f - 0.18f * smoothstep(0.2f, 0.6f, fbm2(u, v, 2, 4, 0.5f, 112)));
        return c;
    });
    return p;
}

}  // namespace

// Failures are gathered with &=, which does not short-circuit: after a failed write the remaining
// textures are still made, and the result is false if one or more failed.
bool makeSurfaceTextures(ContentSink& sink) {
    JpegOptions baseline;
    baseline.quality = 90;
    // Copied after the quality is set, so both kinds share the value 90.
    JpegOptions progressive = baseline;
    progressive.progressive = true;
    bool ok = true;
    ok &= sink.writeJpeg("brick.jpg", brick(), baseline);
    ok &= sink.writeJpeg("plaster.jpg", plaster(), baseline);
    ok &= sink.writeJpeg("asphalt.jpg", asphalt(), baseline);
    ok &= sink.writeJpeg("tiles.jpg", tiles(), baseline);
    ok &= sink.writeJpeg("marble.jpg", marble(), progressive);
    ok &= sink.writeJpeg("concrete.jpg", concrete(), progressive);
    ok &= sink.writeJpeg("wood.jpg", wood(), progressive);
    ok &= sink.writeJpeg("fabric.jpg", fabric(), baseline);
    ok &= sink.writeJpeg("felt.jpg", felt(), baseline);
    ok &= sink.writeJpeg("wallpaper.jpg", wallpaper(), progressive);
    return ok;
}

}  // namespace orv::gen
