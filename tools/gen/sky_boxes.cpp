// The two sky boxes, six faces each: "skybox2000.jpg".."skybox2005.jpg"
// (512 x 512, a clear dusk over hills, shared by most scenes) and
// "skybox0000.jpg".."skybox0005.jpg" (256 x 256, a night sky over rooftops
// for the alley). Every texel is cast through one sky function of direction
// (+y up), with each face's corners and texture orientation as the engine
// draws the cube, including the engine's inset of the texture coordinates
// to 1/512 .. 1 - 1/512 along each edge, so neighbouring faces meet without
// seams.
#include <string>

#include "generators.h"
#include "noise.h"

namespace orv::gen {
namespace {

struct Vec3 {
    float x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalize(Vec3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// Cube corners of each face at texture coordinates (0, 0), (1, 0) and
// (0, 1), for a cube of half size 1.
struct FaceFrame {
    Vec3 origin, uAxisEnd, vAxisEnd;
};
constexpr FaceFrame kFaces[6] = {
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, -1}},  // 0: x = -1
    {{1, -1, 1}, {1, -1, -1}, {-1, -1, 1}},   // 1: y = -1 (ground)
    {{1, 1, -1}, {1, 1, 1}, {1, -1, -1}},     // 2: x = +1
    {{-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}},    // 3: y = +1 (zenith)
    {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}},   // 4: z = -1
    {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}},     // 5: z = +1
};

// The engine stores the edge coordinates 0 and 1 as 1/512 and 1 - 1/512.
constexpr float kInset = 1.0f / 512.0f;

template <typename Sky>
Picture castFace(int face, int size, Sky&& sky) {
    const FaceFrame& f = kFaces[face];
    const Vec3 du = f.uAxisEnd - f.origin, dv = f.vAxisEnd - f.origin;
    Picture p(size, size);
    for (int y = 0; y < size; ++y) {
        const float tv = ((float(y) + 0.5f) / float(size) - kInset) / (1.0f - 2.0f * kInset);
        for (int x = 0; x < size; ++x) {
            const float tu = ((float(x) + 0.5f) / float(size) - kInset) / (1.0f - 2.0f * kInset);
            p.at(x, y) = sky(normalize(f.origin + du * tu + dv * tv));
        }
    }
    return p;
}

inline float azimuthOf(Vec3 d) {
    const float a = std::atan2(d.z, d.x);
    return a < 0.0f ? a + 2.0f * kPi : a;
}

// ---- Dusk over hills --------------------------------------------------------

struct Dusk {
    Vec3 sun = normalize({0.62f, 0.12f, -0.78f});

    // Ridge heights (sine of the elevation) as functions of azimuth, through
    // noise on the unit circle so they close all the way round: a far range
    // of tall, hazy hills and a lower, darker near range in front of it.
    // Ridged noise gives them sharp crests and gullies.
    static float ridged(float x, float y, float z, int octaves, uint32_t seed) {
        float sum = 0.0f, amplitude = 0.5f, norm = 0.0f, f = 1.0f;
        for (int o = 0; o < octaves; ++o) {
            const float n = 1.0f - std::fabs(noise3(x * f, y * f, z * f, seed + uint32_t(o) * 131U));
            sum += amplitude * n * n;
            norm += amplitude;
            amplitude *= 0.5f;
            f *= 2.1f;
        }
        return sum / norm;
    }
    static float farRange(float c, float s) {
        return 0.05f + 0.13f * (0.5f + 0.5f * fbm3(c * 1.3f, s * 1.3f, 0.3f, 5, 0.5f, 71)) +
               0.05f * ridged(c * 5.0f, s * 5.0f, 2.0f, 5, 72);
    }
    static float nearRange(float c, float s) {
        return 0.015f + 0.065f * (0.5f + 0.5f * fbm3(c * 2.4f, s * 2.4f, 5.0f, 5, 0.5f, 75)) +
               0.02f * ridged(c * 11.0f, s * 11.0f, 7.0f, 4, 76);
    }

    float clouds(float px, float pz) const {
        const float base = fbm3(px * 0.55f, 0.7f, pz * 0.55f, 6, 0.52f, 5);
        const float stretch = fbm3(px * 0.25f, 3.1f, pz * 1.1f, 3, 0.5f, 6);
        return clamp01((base + 0.35f * stretch - 0.05f) * 2.2f);
    }

    Rgb operator()(Vec3 d) const {
        const float el = d.y;
        const float toSun = std::max(0.0f, dot(d, sun));
        const Rgb zenith = rgb8(28, 52, 120), high = rgb8(70, 110, 185);
        const Rgb horizonWarm = rgb8(255, 160, 90), horizonCool = rgb8(170, 120, 160);
        const float sunSide = std::pow(0.5f + 0.5f * dot(normalize({d.x, 0.0f, d.z}), normalize({sun.x, 0.0f, sun.z})), 2.0f);
        const Rgb horizon = mix(horizonCool, horizonWarm, sunSide);
        Rgb sky = mix(horizon, high, smoothstep(0.0f, 0.35f, el));
        sky = mix(sky, zenith, smoothstep(0.3f, 1.0f, el));
        sky = sky + rgb8(255, 190, 120) * (0.55f * std::pow(toSun, 12.0f) + 0.35f * std::pow(toSun, 120.0f));
        sky = sky + rgb8(255, 250, 230) * smoothstep(0.9994f, 0.99965f, toSun) * 2.0f;

        if (el > 0.0f) {
            // Clouds on a plane above the viewer, thinning into the haze.
            const float k = 1.0f / std::max(el, 0.02f);
            const float px = d.x * k, pz = d.z * k;
            const float density = clouds(px, pz);
            if (density > 0.0f) {
                const float towardSun = clouds(px + sun.x * 0.25f, pz + sun.z * 0.25f);
                const float lit = clamp01(0.55f + (density - towardSun) * 2.5f);
                const Rgb dark = rgb8(70, 60, 95), bright = mix(rgb8(255, 190, 150), rgb8(255, 120, 80), sunSide);
                Rgb cloud = mix(dark, bright, lit);
                cloud = cloud + rgb8(255, 200, 140) * (0.6f * std::pow(toSun, 6.0f) * (1.0f - density));
                const float fade = smoothstep(0.02f, 0.22f, el);
                sky = mix(sky, cloud, density * 0.85f * fade);
            }
        }
        // The ridges are blended over about one texel of elevation, so their
        // edges stay smooth when the faces are magnified.
        constexpr float kEdge = 0.0022f;
        if (el > 0.25f) return sky;  // above the tallest crest
        const float a = azimuthOf(d);
        const float c = std::cos(a), s = std::sin(a);
        // Below the horizon the near range covers everything.
        const bool below = el < -0.05f;
        const float farTop = below ? 1.0f : farRange(c, s), nearTop = below ? 1.0f : nearRange(c, s);
        const float farCover = smoothstep(-kEdge, kEdge, farTop - el);
        if (farCover > 0.0f) {
            // Far hills: hazy, lit from the sun's side, with faint gullies.
            const float gully = fbm3(c * 30.0f, el * 40.0f, s * 30.0f, 4, 0.5f, 73);
            const Rgb rock = mix(rgb8(78, 64, 100), rgb8(70, 50, 78), sunSide) * (0.9f + 0.16f * gully);
            const float haze = 0.12f + 0.3f * smoothstep(0.0f, farTop, el) * (1.0f - 0.5f * sunSide);
            sky = mix(sky, mix(rock, horizon, haze), farCover);
        }
        const float nearCover = smoothstep(-kEdge, kEdge, nearTop - el);
        if (nearCover > 0.0f) {
            // Near hills: darker, with woods picked out by noise.
            const float woods = fbm3(c * 60.0f, el * 80.0f, s * 60.0f, 4, 0.55f, 74);
            Rgb hill = mix(rgb8(44, 38, 62), rgb8(40, 28, 44), sunSide) * (0.85f + 0.25f * woods);
            hill = mix(hill, horizon, 0.18f * smoothstep(0.0f, nearTop, el));
            if (el < 0.0f) {
                // The plain below: fields in the dusk, darkening toward the nadir.
                const float k = 1.0f / std::max(-el, 0.01f);
                const float fieldNoise = fbm3(d.x * k * 0.8f, 9.0f, d.z * k * 0.8f, 5, 0.5f, 77);
                const Rgb plain = mix(rgb8(30, 34, 30), rgb8(58, 56, 44), 0.5f + 0.5f * fieldNoise);
                hill = mix(mix(hill, horizon, 0.35f), plain, smoothstep(0.0f, 0.25f, -el));
            }
            sky = mix(sky, hill, nearCover);
        }
        return sky;
    }
};

// ---- Night over rooftops ----------------------------------------------------

struct Building {
    float start, end;  // azimuth range (radians)
    float roof;        // roof elevation (sine of the angle)
    float chimney0, chimney1, chimneyTop;
    float gable;  // height of a pitched roof's ridge above the eaves (0: flat roof)
    uint32_t seed;
};

struct Night {
    Vec3 moon = normalize({-0.45f, 0.55f, 0.70f});
    std::vector<Building> buildings;

    Night() {
        float a = 0.0f;
        uint32_t i = 0;
        while (a < 2.0f * kPi) {
            const uint32_t h = hash3(int32_t(i), 0, 0, 4242);
            const float width = 0.08f + 0.22f * unitFloat(h);
            Building b;
            b.start = a;
            b.end = std::min(2.0f * kPi, a + width);
            b.roof = 0.06f + 0.22f * unitFloat(hash32(h + 1));
            const float cs = b.start + (b.end - b.start) * (0.2f + 0.5f * unitFloat(hash32(h + 2)));
            b.chimney0 = cs;
            b.chimney1 = cs + 0.012f + 0.015f * unitFloat(hash32(h + 3));
            b.chimneyTop = (hash32(h + 4) & 3) ? b.roof + 0.015f + 0.03f * unitFloat(hash32(h + 5)) : b.roof;
            b.gable = (hash32(h + 6) % 3 == 0) ? 0.0f : (0.02f + 0.05f * unitFloat(hash32(h + 7)));
            b.seed = h;
            buildings.push_back(b);
            a = b.end;
            ++i;
        }
    }

    const Building& buildingAt(float a) const {
        for (const Building& b : buildings)
            if (a < b.end) return b;
        return buildings.back();
    }

    static float stars(Vec3 d) {
        // Stars live in the cells of a 3D grid around the unit sphere; each
        // texel looks at the stars of its own and the neighbouring cells.
        constexpr float kScale = 70.0f;
        const float gx = d.x * kScale, gy = d.y * kScale, gz = d.z * kScale;
        const int cx = int(std::floor(gx)), cy = int(std::floor(gy)), cz = int(std::floor(gz));
        float light = 0.0f;
        for (int k = -1; k <= 1; ++k)
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const uint32_t h = hash3(cx + i, cy + j, cz + k, 999);
                    if (h % 40 != 0) continue;
                    const Vec3 p = normalize({(float(cx + i) + unitFloat(hash32(h))) / kScale,
                                              (float(cy + j) + unitFloat(hash32(h + 1))) / kScale,
                                              (float(cz + k) + unitFloat(hash32(h + 2))) / kScale});
                    const float c = dot(p, d);
                    const float angle2 = 2.0f * (1.0f - c);  // about the squared angle
                    const float magnitude = std::pow(unitFloat(hash32(h + 3)), 4.0f);
                    light += (0.15f + 0.9f * magnitude) * std::exp(-angle2 / (0.000012f * (1.0f + 1.5f * magnitude)));
                }
        return light;
    }

    Rgb operator()(Vec3 d) const {
        const float el = d.y;
        const float a = azimuthOf(d);
        Rgb sky = mix(rgb8(48, 40, 52), rgb8(14, 20, 48), smoothstep(0.0f, 0.3f, el));
        sky = mix(sky, rgb8(2, 4, 14), smoothstep(0.25f, 1.0f, el));
        // Sodium glow of the town along the horizon.
        sky = sky + rgb8(120, 60, 25) * (0.45f * std::exp(-std::max(0.0f, el) * 9.0f));
        // Thin high cloud catching the town light, and the Milky Way's haze.
        const float haze = 0.5f + 0.5f * fbm3(d.x * 2.0f, d.y * 2.0f, d.z * 2.0f, 5, 0.55f, 61);
        const float band = std::exp(-std::pow(dot(d, normalize({0.3f, 0.2f, -0.93f})) * 3.2f, 2.0f));
        sky = sky + rgb8(40, 45, 70) * (0.5f * band * haze * haze);
        const float starVisibility = smoothstep(0.02f, 0.25f, el) * (1.0f - 0.6f * band * haze);
        sky = sky + rgb8(230, 235, 255) * (stars(d) * starVisibility);
        // The moon with its halo and darker seas.
        const float toMoon = dot(d, moon);
        sky = sky + rgb8(90, 110, 150) * (0.35f * std::pow(std::max(0.0f, toMoon), 60.0f));
        const float disc = smoothstep(0.99935f, 0.99955f, toMoon);
        if (disc > 0.0f) {
            const float seas = 0.5f + 0.5f * fbm3(d.x * 300.0f, d.y * 300.0f, d.z * 300.0f, 3, 0.5f, 62);
            sky = mix(sky, rgb8(235, 235, 220) * (0.75f + 0.3f * seas), disc);
        }
        // Rooftops: a skyline of blocks with chimneys and a few lit windows.
        const Building& b = buildingAt(a);
        const float across = 1.0f - std::fabs(2.0f * (a - b.start) / (b.end - b.start) - 1.0f);
        float top = b.roof + b.gable * std::min(1.0f, across * 1.6f);
        if (a >= b.chimney0 && a < b.chimney1) top = std::max(top, b.chimneyTop + b.gable);
        // Antennas: a thin mast on some roofs.
        const float mast = b.start + (b.end - b.start) * 0.8f;
        if ((b.seed & 12) == 0 && std::fabs(a - mast) < 0.0025f) top = b.roof + 0.06f;
        if (el < top) {
            Rgb wall = rgb8(6, 7, 12);
            // Windows on a grid in azimuth and elevation.
            const float col = (a - b.start) / 0.022f, row = el / 0.03f;
            const float fx = fractf(col), fy = fractf(row);
            if (el > 0.0f && el < b.roof - 0.02f && fx > 0.25f && fx < 0.75f && fy > 0.3f && fy < 0.75f) {
                const uint32_t w = hash3(int(std::floor(col)), int(std::floor(row)), int(b.seed & 1023), 321);
                if ((w & 7) == 0) wall = mix(rgb8(255, 190, 90), rgb8(255, 230, 160), unitFloat(w)) * 0.8f;
                else if ((w & 15) == 1) wall = rgb8(90, 120, 160) * 0.5f;
            }
            // Town light picking out the roof edges.
            wall = wall + rgb8(60, 35, 20) * (0.5f * smoothstep(top - 0.01f, top, el));
            if (el < 0.0f) wall = mix(wall, rgb8(4, 4, 6), smoothstep(0.0f, 0.3f, -el));
            sky = wall;
        }
        return sky;
    }
};

}  // namespace

bool makeSkyBoxes(ContentSink& sink) {
    bool ok = true;
    const Dusk dusk;
    const Night night;
    for (int face = 0; face < 6; ++face) {
        JpegOptions options;
        options.quality = 92;
        options.progressive = face == 3;  // the zenith faces, as progressive files
        ok &= sink.writeJpeg("skybox200" + std::to_string(face) + ".jpg", castFace(face, 512, dusk), options);
        ok &= sink.writeJpeg("skybox000" + std::to_string(face) + ".jpg", castFace(face, 256, night), options);
    }
    return ok;
}

}  // namespace orv::gen
