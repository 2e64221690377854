// In-memory pictures for the content generator: an RGB picture of floats
// (0..1 per channel) and a scalar field of floats, with the few operations
// the generators share (sampling with wrap, blur, resampling, shading a
// height field). Pictures here are working copies; encoding to files is in
// jpeg_out.h and pcx_out.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv::gen {

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(float s, Rgb a) { return a * s; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline Rgb rgb8(int r, int g, int b) { return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f}; }

inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }
inline float fractf(float x) { return x - std::floor(x); }

constexpr float kPi = 3.14159265358979f;

struct Field {
    int width = 0, height = 0;
    std::vector<float> v;

    Field() = default;
    Field(int w, int h, float fill = 0.0f) : width(w), height(h), v(size_t(w) * size_t(h), fill) {}
    float& at(int x, int y) { return v[size_t(y) * size_t(width) + size_t(x)]; }
    float at(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
    float clamped(int x, int y) const {
        return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
    float wrapped(int x, int y) const {
        x %= width;
        y %= height;
        return at(x < 0 ? x + width : x, y < 0 ? y + height : y);
    }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> px;

    Picture() = default;
    Picture(int w, int h, Rgb fill = {}) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
    Rgb& at(int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgb& at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// Fills every pixel with f(u, v) where u, v are the pixel centre in [0, 1).
template <typename F>
void fill(Picture& p, F&& f) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = f((float(x) + 0.5f) / float(p.width), (float(y) + 0.5f) / float(p.height));
}
template <typename F>
void fill(Field& p, F&& f) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = f((float(x) + 0.5f) / float(p.width), (float(y) + 0.5f) / float(p.height));
}

// Gaussian-like blur (three box passes) of radius r pixels; `wrap` treats the
// field as tiling, otherwise edges are clamped.
Field blur(const Field& in, float radius, bool wrap);
// Area-averaging resample to w x h (box filter with fractional coverage).
Picture resample(const Picture& in, int w, int h);
Field resample(const Field& in, int w, int h);

// Lambert shading of a height field (heights in pixels of relief scaled by
// `strength`) lit from direction (lx, ly, lz) (x right, y down, z out of the
// picture): per-pixel factor in 0..1. Tiling neighbours when `wrap`.
Field shade(const Field& height, float strength, float lx, float ly, float lz, bool wrap);

// Packs a picture to 8-bit RGB rows (clamped, rounded).
std::vector<unsigned char> toRgb8(const Picture& p);

}  // namespace orv::gen
