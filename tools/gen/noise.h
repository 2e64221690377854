// Procedural noise for the content generator: integer hashing, gradient
// noise (2D tileable and 3D), fractal sums of it, and tileable cellular
// (Worley) noise. Everything is a pure function of its arguments and a seed,
// so the generated pictures are the same bytes on every run. Not for use at
// run time by the engine.
#pragma once

#include <cstdint>

namespace orv::gen {

uint32_t hash32(uint32_t x);
uint32_t hash3(int32_t a, int32_t b, int32_t c, uint32_t seed);
// A value in [0, 1) from a hash.
inline float unitFloat(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

// Gradient noise in about [-1, 1] that repeats every periodX / periodY
// lattice cells (periods >= 1).
float noise2(float x, float y, int periodX, int periodY, uint32_t seed);
// Fractal sum over `octaves`, frequency doubling each time, amplitude
// scaled by `gain`; u, v in texture units [0, 1), `frequency` lattice cells
// per texture (so the result tiles the texture), normalised to about [-1, 1].
float fbm2(float u, float v, int frequency, int octaves, float gain, uint32_t seed);
// |noise| summed like fbm2: creases for veins and cracks, in [0, about 1].
float turbulence2(float u, float v, int frequency, int octaves, uint32_t seed);

float noise3(float x, float y, float z, uint32_t seed);
float fbm3(float x, float y, float z, int octaves, float gain, uint32_t seed);

struct Cellular {
    float f1;      // distance to the nearest feature point, in cells
    float f2;      // distance to the second nearest
    uint32_t id;   // hash of the nearest point's cell, stable per cell
    float dx, dy;  // offset from the nearest point to the sample, in cells
};
// Tileable Worley noise with one feature point per cell, `cells` cells
// across the texture; `jitter` 0..1 moves points from the cell centres.
Cellular cellular2(float u, float v, int cells, float jitter, uint32_t seed);

}  // namespace orv::gen
