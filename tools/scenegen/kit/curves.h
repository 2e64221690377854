// Animation curves for baking: key tracks through smooth (Catmull-Rom)
// splines on frame numbers, easing shapes, hops and orbits. Everything
// is a pure function of the frame, so a scene bakes the same every run.
#pragma once

#include <utility>
#include <vector>

#include "kit/vecmath.h"

namespace orv::scenegen {

inline float smoothstep(float t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}
inline float easeInOut(float t) {
    t = clamp01(t);
    return t * t * t * (t * (t * 6 - 15) + 10);
}
inline float easeOut(float t) {
    t = clamp01(t);
    return 1 - (1 - t) * (1 - t);
}
// 0 → 1 over frames [a, b].
inline float ramp(float frame, float a, float b) { return clamp01((frame - a) / (b - a)); }
// Parabolic hop: 0 at t = 0 and 1, 1 at t = 0.5.
inline float hop(float t) {
    t = clamp01(t);
    return 4 * t * (1 - t);
}

// Keys of (frame, value); the value between keys follows a Catmull-Rom
// spline on the key frames (non-uniform spacing handled), and holds the
// end values outside the keyed range.
template <typename T>
class KeyTrack {
public:
    KeyTrack() = default;
    KeyTrack(std::initializer_list<std::pair<float, T>> keys) : keys_(keys) {}
    void add(float frame, T value) { keys_.push_back({frame, value}); }

    T at(float f) const {
        size_t n = keys_.size();
        if (n == 0) return T{};
        if (f <= keys_.front().first || n == 1) return keys_.front().second;
        if (f >= keys_.back().first) return keys_.back().second;
        size_t i = 0;
        while (i + 1 < n && keys_[i + 1].first <= f) ++i;
        const auto& k0 = keys_[i];
        const auto& k1 = keys_[i + 1];
        float dt = k1.first - k0.first;
        float t = (f - k0.first) / dt;
        T m0 = tangent(i) * dt, m1 = tangent(i + 1) * dt;
        float t2 = t * t, t3 = t2 * t;
        return k0.second * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + k1.second * (-2 * t3 + 3 * t2) +
               m1 * (t3 - t2);
    }

private:
    // Slope per frame at key i; zero at the ends so moves ease in and out.
    T tangent(size_t i) const {
        if (i == 0 || i + 1 >= keys_.size()) return keys_[i].second * 0.0f;
        return (keys_[i + 1].second - keys_[i - 1].second) * (1.0f / (keys_[i + 1].first - keys_[i - 1].first));
    }
    std::vector<std::pair<float, T>> keys_;
};

// Point on a horizontal circle about `centre` at angle `deg` (0 = +x,
// counting towards -z), at height centre.y + `height`.
inline Vec3 orbit(Vec3 centre, float radius, float deg, float height = 0) {
    float a = radians(deg);
    return {centre.x + radius * std::cos(a), centre.y + height, centre.z - radius * std::sin(a)};
}

// Deterministic hash noise in 0..1 for a small integer pair.
inline float hash01(int a, int b = 0) {
    unsigned h = static_cast<unsigned>(a) * 374761393u + static_cast<unsigned>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0f;
}

// Smooth value noise in about -1..1 along one axis.
inline float noise1(float x, int seed = 0) {
    int i = static_cast<int>(std::floor(x));
    float t = x - i;
    float a = hash01(i, seed) * 2 - 1, b = hash01(i + 1, seed) * 2 - 1;
    return lerp(a, b, smoothstep(t));
}

}  // namespace orv::scenegen
