// Material recipes and small helpers shared by the scene builders.
#pragma once

#include "kit/curves.h"
#include "kit/mesh.h"
#include "kit/scene_builder.h"

namespace orv::scenegen {

// Lit colour with ambient equal to a share of the diffuse.
inline MaterialDesc matte(Vec3 diffuse, float ambientShare = 0.6f) {
    MaterialDesc m;
    m.diffuse = diffuse;
    m.ambient = diffuse * ambientShare;
    return m;
}

// A base texture tinted by the lit colour.
inline MaterialDesc textured(int tex, Vec3 tint = {1, 1, 1}, float ambientShare = 0.6f) {
    MaterialDesc m = matte(tint, ambientShare);
    m.baseTexture = tex;
    return m;
}

// Sphere-mapped reflection over an optional base.
inline MaterialDesc reflective(int env, float amount, Vec3 tint, int base = -1) {
    MaterialDesc m = matte(tint);
    m.reflectionMap = env;
    m.reflectionAmount = amount;
    m.baseTexture = base;
    return m;
}

inline MaterialDesc translucent(Vec3 diffuse, float opacity, bool additive, int env = -1, float amount = 0) {
    MaterialDesc m = matte(diffuse);
    m.opacity = opacity;
    m.additive = additive ? 1 : 2;
    m.reflectionMap = env;
    m.reflectionAmount = amount;
    return m;
}

inline Quat rotY(float deg) { return axisAngle({0, 1, 0}, radians(deg)); }
inline Quat rotX(float deg) { return axisAngle({1, 0, 0}, radians(deg)); }
inline Quat rotZ(float deg) { return axisAngle({0, 0, 1}, radians(deg)); }

inline Mesh placed(const Mesh& m, Vec3 pos, Quat rot = {}, Vec3 scale = {1, 1, 1}) {
    Mesh out;
    append(out, m, {pos, rot, scale});
    return out;
}

}  // namespace orv::scenegen
