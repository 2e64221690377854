// Small vector and quaternion helpers for the scene generator.
// Quaternions are (x, y, z, w) and rotate column vectors (q v q*); the
// engine's row-vector rotation matrix of the same quaternion is the
// transpose of toColumns(), so both sides agree on what a pose means.
// Not a general math library: only what modelling and baking need.
#pragma once

#include <algorithm>
#include <cmath>

namespace orv::scenegen {

constexpr float kPi = 3.14159265358979f;

inline float radians(float deg) { return deg * kPi / 180.0f; }

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero.
inline Vec3 normalize(Vec3 a) {
    float l = length(a);
    return l > 1e-20f ? a * (1.0f / l) : Vec3{};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

inline Quat operator*(Quat a, Quat b) {  // a applied after b
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quat axisAngle(Vec3 axis, float rad) {
    Vec3 n = normalize(axis);
    float s = std::sin(rad * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(rad * 0.5f)};
}

inline Vec3 rotate(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

inline Quat normalize(Quat q) {
    float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

// The rotation that takes the unit axes x, y, z to the given orthonormal,
// right-handed columns.
inline Quat fromColumns(Vec3 cx, Vec3 cy, Vec3 cz) {
    float m00 = cx.x, m10 = cx.y, m20 = cx.z;
    float m01 = cy.x, m11 = cy.y, m21 = cy.z;
    float m02 = cz.x, m12 = cz.y, m22 = cz.z;
    float tr = m00 + m11 + m22;
    Quat q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    q = normalize(q);
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    return q;
}

inline Quat slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    if (d > 0.9995f) {
        return normalize(Quat{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)});
    }
    float th = std::acos(d), s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Orientation of a camera or spot light at `eye` aimed at `target`: the
// node's own -y axis points at the target and its +z axis leans towards
// `up` (world +y by default), rolled by `rollRad` about the view axis.
inline Quat aimAt(Vec3 eye, Vec3 target, float rollRad = 0, Vec3 up = {0, 1, 0}) {
    Vec3 f = normalize(target - eye);
    Vec3 ly = -f;
    Vec3 lz = up - f * dot(up, f);
    if (length(lz) < 1e-4f) lz = Vec3{0, 0, 1} - f * f.z;  // looking straight up or down
    lz = normalize(lz);
    Vec3 lx = cross(ly, lz);
    if (rollRad != 0) {
        Quat r = axisAngle(f, rollRad);
        lx = rotate(r, lx);
        lz = rotate(r, lz);
    }
    return fromColumns(lx, ly, lz);
}

struct Pose {
    Vec3 pos;
    Quat rot;
};

// Parent pose applied after the child's local pose.
inline Pose compose(const Pose& parent, const Pose& local) {
    return {parent.pos + rotate(parent.rot, local.pos), normalize(parent.rot * local.rot)};
}

}  // namespace orv::scenegen
