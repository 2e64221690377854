// Gradient and cellular noise; see noise.h.
#include "noise.h"

#include <cmath>

namespace orv::gen {
namespace {

// The % operator keeps the sign of i, so negatives need the shift: wrap(-1, 8) gives 7. The period
// must not be zero.
inline int wrap(int i, int period) {
    int m = i % period;
    return m < 0 ? m + period : m;
}
// Quintic whose first and second derivatives are zero at 0 and 1, so neighbouring cells join
// without visible creases.
inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

inline float grad2(uint32_t h, float x, float y) {
    // Sixteen directions on the unit circle.
    static const float kDir[16][2] = {
        {1.0f, 0.0f}, {0.92388f, 0.38268f}, {0.70711f, 0.70711f}, {0.38268f, 0.92388f},
        {0.0f, 1.0f}, {-0.38268f, 0.92388f}, {-0.70711f, 0.70711f}, {-0.92388f, 0.38268f},
        {-1.0f, 0.0f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
        {0.0f, -1.0f}, {0.38268f, -0.92388f}, {0.70711f, -0.70711f}, {0.92388f, -0.38268f}};
    const float* d = kDir[h & 15];
    return d[0] * x + d[1] * y;
}

inline float grad3(uint32_t h, float x, float y, float z) {
    // The twelve directions point from a cube's centre to the middles of its edges.
    switch (h % 12) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x + z;
        case 5: return -x + z;
        case 6: return x - z;
        case 7: return -x - z;
        case 8: return y + z;
        case 9: return -y + z;
        case 10: return y - z;
        default: return -y - z;
    }
}

}  // namespace

uint32_t hash32(uint32_t x) {
    // Each step can be inverted, so different inputs never collide; 0 maps to 0.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

uint32_t hash3(int32_t a, int32_t b, int32_t c, uint32_t seed) {
    // Folds in one coordinate at a time, so swapping a and b gives another hash. The unsigned
    // casts make negative coordinates and overflow wrap in a defined way.
    uint32_t h = hash32(uint32_t(c) * 0xcb1ab31fU ^ seed);
    h = hash32(uint32_t(b) * 0xd8163841U ^ h);
    return hash32(uint32_t(a) * 0x8da6b343U ^ h);
}

float noise2(float x, float y, int periodX, int periodY, uint32_t seed) {
    // Floor, not truncation, keeps the fractions in range below zero: x = -0.25 lies in cell -1
    // with tx = 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    // Only the hashed corner indices wrap: with periodX = 4, cell 3 takes its right corner from
    // column 0, which closes the seam.
    const int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX);
    const int y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
    const float n00 = grad2(hash3(x0, y0, 0, seed), tx, ty);
    const float n10 = grad2(hash3(x1, y0, 0, seed), tx - 1.0f, ty);
    const float n01 = grad2(hash3(x0, y1, 0, seed), tx, ty - 1.0f);
    const float n11 = grad2(hash3(x1, y1, 0, seed), tx - 1.0f, ty - 1.0f);
    const float u = fade(tx), v = fade(ty);
    // With unit gradients the blend peaks near 0.707, so this factor brings it to about 1. At
    // lattice points the result is 0.
    return 1.41421f * lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

float fbm2(float u, float v, int frequency, int octaves, float gain, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    int f = frequency;
    for (int o = 0; o < octaves; ++o) {
        // f serves as both scale and period, so each octave tiles. Each has its own seed, so the
        // layers do not repeat one pattern. With gain 0.5, three octaves give norm 1.75; zero
        // octaves would divide 0 by 0.
        sum += amplitude * noise2(u * float(f), v * float(f), f, f, seed + uint32_t(o) * 7919U);
        norm += amplitude;
        amplitude *= gain;
        f *= 2;
    }
    return sum / norm;
}

float turbulence2(float u, float v, int frequency, int octaves, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    int f = frequency;
    for (int o = 0; o < octaves; ++o) {
        // The absolute value folds the noise at its zero crossings, which become the creases.
        sum += amplitude * std::fabs(noise2(u * float(f), v * float(f), f, f, seed + uint32_t(o) * 104729U));
        norm += amplitude;
        amplitude *= 0.5f;
        f *= 2;
    }
    return sum / norm;
}

float noise3(float x, float y, float z, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const float tx = x - fx, ty = y - fy, tz = z - fz;
    const float u = fade(tx), v = fade(ty), w = fade(tz);
    float c[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                c[k][j][i] = grad3(hash3(ix + i, iy + j, iz + k, seed), tx - float(i), ty - float(j),
                                   tz - float(k));
    const float a = lerp(lerp(c[0][0][0], c[0][0][1], u), lerp(c[0][1][0], c[0][1][1], u), v);
    const float b = lerp(lerp(c[1][0][0], c[1][0][1], u), lerp(c[1][1][0], c[1][1][1], u), v);
    return lerp(a, b, w);
}

float fbm3(float x, float y, float z, int octaves, float gain, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f, f = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * noise3(x * f, y * f, z * f, seed + uint32_t(o) * 7919U);
        norm += amplitude;
        amplitude *= gain;
        f *= 2.0f;
    }
    return sum / norm;
}

Cellular cellular2(float u, float v, int cells, float jitter, uint32_t seed) {
    const float x = u * float(cells), y = v * float(cells);
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    // The huge start distances let the first point tested become the nearest.
    Cellular r{1e9f, 1e9f, 0, 0.0f, 0.0f};
    // Only the 3 x 3 block around the sample is searched, which relies on jitter of at most 1 to
    // keep points in their own cells.
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            // The hash uses wrapped cells but the position below does not: with 6 cells, gx = 6
            // takes the point of cell 0 yet places it near 6.5, so distances hold across the seam.
            const uint32_t h = hash3(wrap(gx, cells), wrap(gy, cells), 17, seed);
            const float px = float(gx) + 0.5f + jitter * (unitFloat(h) - 0.5f);
            const float py = float(gy) + 0.5f + jitter * (unitFloat(hash32(h)) - 0.5f);
            const float dx = x - px, dy = y - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < r.f1) {
                // The old nearest moves down to second before f1 is overwritten.
                r.f2 = r.f1;
                r.f1 = d;
                r.id = h;
                r.dx = dx;
                r.dy = dy;
            } else if (d < r.f2) {
                r.f2 = d;
            }
        }
    }
    return r;
}

}  // namespace orv::gen
