// Contact shadow footprints, baking and decals; see contact_shadow.h.
#include "kit/contact_shadow.h"

#include <cmath>

namespace orv::scenegen {

float Footprint::strength(float x, float z) const {
    // Signed distance to the rounded rectangle (negative inside).
    float r = std::min({corner, halfX, halfZ});
    float qx = std::fabs(x) - (halfX - r), qz = std::fabs(z) - (halfZ - r);
    float ox = std::max(qx, 0.0f), oz = std::max(qz, 0.0f);
    float d = std::sqrt(ox * ox + oz * oz) + std::min(std::max(qx, qz), 0.0f) - r;
    // 1 at `inset` inside the outline, 0 at `soft` beyond it; the fall is
    // steep near the outline and long in the tail, like the light that a
    // standing object hides from an open sky.
    float t = clamp01((d + inset) / (inset + soft));
    float s = 1 - t;
    return s * s * (3 - 2 * s) * (0.35f + 0.65f * s);
}

void bakeContactShadow(Canvas& ground, Vec2 centre, float pixelsPerUnit, const Footprint& fp, float depth) {
    float rx = fp.reachX() * pixelsPerUnit, rz = fp.reachZ() * pixelsPerUnit;
    int x0 = std::max(0, static_cast<int>(centre.x - rx - 1)), x1 = std::min(ground.w, static_cast<int>(centre.x + rx + 2));
    int y0 = std::max(0, static_cast<int>(centre.y - rz - 1)), y1 = std::min(ground.h, static_cast<int>(centre.y + rz + 2));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float s = fp.strength((x + 0.5f - centre.x) / pixelsPerUnit, (y + 0.5f - centre.y) / pixelsPerUnit);
            ground.at(x, y) = ground.at(x, y) * (1 - depth * s);
        }
}

Canvas shadowBlobPicture(const Footprint& fp, int width, int height) {
    Canvas c(width, height, {1, 1, 1});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            float s = fp.strength((u * 2 - 1) * fp.reachX(), (v * 2 - 1) * fp.reachZ());
            c.at(x, y) = Vec3{1, 1, 1} * (1 - s);
        }
    return c;
}

Mesh shadowDecal(const Footprint& fp, int cells, int material) {
    float sx = 2 * fp.reachX(), sz = 2 * fp.reachZ();
    float unit = std::max(sx, sz) / std::max(cells, 1);
    int nx = std::max(1, static_cast<int>(std::lround(sx / unit))), nz = std::max(1, static_cast<int>(std::lround(sz / unit)));
    Mesh m = heightField(sx, sz, nx, nz, [](float, float) { return 0.0f; }, material, 1);
    for (auto& v : m.verts) v.uv = {v.p.x / sx + 0.5f, v.p.z / sz + 0.5f};
    return m;
}

MaterialDesc shadowMaterial(const MaterialDesc& ground, Vec3 groundMean, int blobTexture, float depth) {
    MaterialDesc m;
    m.ambient = mul(ground.ambient, groundMean);
    m.diffuse = mul(ground.diffuse, groundMean);
    m.baseTexture = blobTexture;
    m.opacity = depth;
    m.additive = 2;
    return m;
}

}  // namespace orv::scenegen
