// Software preview of a baked scene; see preview.h.
#include "kit/preview.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "image_out/png_writer.h"

namespace orv::scenegen {

namespace {

// Renders chosen frames of a baked scene in software and tiles them into one PNG sheet.
// writePreviewSheet reuses a single Image for its shots: renderShot clears it, poses the nodes for
// the frame, lights the triangle corners and passes view-space triangles to drawTriangle, which
// clips, projects and writes pixels. Opaque groups are drawn first and fill the depth buffer that
// translucent groups are then tested against. Both buffers are row-major with w * h entries, and a
// smaller depth is nearer.
struct Image {
    int w, h;
    std::vector<Vec3> rgb;
    std::vector<float> depth;
};

// Stand-in colours for the shared textures, so previews read roughly right.
Vec3 textureTint(const std::string& name) {
    static const std::vector<std::pair<const char*, Vec3>> tints = {
        {"brick", {0.55f, 0.25f, 0.18f}}, {"plaster", {0.7f, 0.66f, 0.58f}}, {"asphalt", {0.18f, 0.18f, 0.2f}},
        {"tiles", {0.75f, 0.72f, 0.66f}}, {"marble", {0.85f, 0.84f, 0.8f}}, {"metal", {0.6f, 0.62f, 0.65f}},
        {"chromewarm", {0.8f, 0.6f, 0.45f}}, {"chrome", {0.7f, 0.75f, 0.85f}}, {"glass", {0.2f, 0.25f, 0.3f}},
        {"wood", {0.55f, 0.36f, 0.2f}}, {"fabric", {0.4f, 0.4f, 0.5f}}, {"felt", {0.15f, 0.45f, 0.2f}},
        {"concrete", {0.55f, 0.55f, 0.53f}}, {"screen", {0.3f, 0.8f, 0.6f}}, {"detail", {0.5f, 0.5f, 0.5f}},
        {"checker", {0.6f, 0.6f, 0.6f}}, {"plastic", {0.9f, 0.9f, 0.88f}}, {"rust", {0.5f, 0.3f, 0.2f}},
        {"wallpaper", {0.6f, 0.55f, 0.45f}}, {"carpaint", {0.7f, 0.08f, 0.08f}}};
    // The first key found anywhere in the name wins, so list order matters: "chromewarm" has to
    // stay ahead of "chrome", which it contains. The match is case-sensitive.
    for (const auto& [key, c] : tints)
        if (name.find(key) != std::string::npos) return c;
    return {0.8f, 0.8f, 0.8f};
}

struct ViewVert {
    Vec3 v;    // view space (right-handed, looking along -z)
    Vec3 col;
};

void drawTriangle(Image& img, const ViewVert (&t)[3], float fovDeg, float alpha, bool additive, bool twoSided,
                  bool writeDepth) {
    // Clip against the near plane z = -n in view space.
    const float n = 0.5f;
    // Cutting a triangle with one plane leaves at most four corners, for example when a single
    // corner lies behind it.
    std::vector<ViewVert> poly(t, t + 3), out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const ViewVert& a = poly[i];
        const ViewVert& b = poly[(i + 1) % poly.size()];
        bool ina = a.v.z < -n, inb = b.v.z < -n;
        if (ina) out.push_back(a);
        if (ina != inb) {
            // Fraction of the edge at which z reaches -n. From a.z = -1.5 to b.z = 0.5 it is (-0.5
            // + 1.5) / 2 = 0.5. The ends lie on different sides, so the divisor is not zero.
            float s = (-n - a.v.z) / (b.v.z - a.v.z);
            out.push_back({lerp(a.v, b.v, s), lerp(a.col, b.col, s)});
        }
    }
    if (out.size() < 3) return;
    // The horizontal scale is a fixed 5/6 of the vertical one and ignores the image shape, so
    // proportions come out true for tiles with w:h = 6:5. The field of view is the vertical angle.
    float m22 = 1.0f / std::tan(radians(fovDeg) / 2), m11 = m22 * 0.8333333f;
    struct S { float x, y, z; Vec3 c; };
    std::vector<S> s;
    for (const auto& p : out) {
        // Clipping has already removed anything nearer than n, which keeps this divisor away from
        // zero.
        float w = -p.v.z;
        s.push_back({(m11 * p.v.x / w + 1) * 0.5f * img.w, (1 - m22 * p.v.y / w) * 0.5f * img.h, w, p.col});
    }
    // The clipped outline is convex, so a fan from its first corner covers it: four corners give
    // triangles 0-1-2 and 0-2-3.
    for (size_t k = 1; k + 1 < s.size(); ++k) {
        S a = s[0], b = s[k], c = s[k + 1];
        // Twice the signed area. Screen y grows downwards, so a positive value means clockwise as
        // seen on screen.
        float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0) continue;
        if (area < 0 && !twoSided) continue;  // counter-clockwise on screen: culled
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(img.w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(img.h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // Dividing by the signed area makes the weights positive inside the triangle for
                // either winding, which two-sided materials depend on.
                float w0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                float w1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // Perspective-correct interpolation.
                float iz = w0 / a.z + w1 / b.z + w2 / c.z;
                // 1/z is linear across the screen while z is not. Halfway between depths 1 and 3,
                // iz is 0.5 + 0.1667 = 0.6667 and z is 1.5, not 2.
                float z = 1 / iz;
                size_t idx = static_cast<size_t>(y) * img.w + x;
                // At equal depth the surface drawn first stays, provided it wrote its depth.
                if (z >= img.depth[idx]) continue;
                Vec3 col = (a.c * (w0 / a.z) + b.c * (w1 / b.z) + c.c * (w2 / c.z)) * z;
                Vec3& dst = img.rgb[idx];
                if (alpha >= 1) dst = col;
                else if (additive) dst = dst + col * alpha;
                else dst = dst * (1 - alpha) + col * alpha;
                // Translucent triangles leave the depth alone, so they do not hide one another and
                // blend in draw order without sorting.
                if (writeDepth) img.depth[idx] = z;
            }
    }
}

void renderShot(const BakedScene& sc, int frame, int camIndex, Image& img) {
    // One map can serve all three lists because bake() numbers objects, cameras and lights from a
    // single sequence.
    std::map<uint32_t, Pose> poses;
    for (const auto& o : sc.objects) poses[o.id] = o.pose;
    for (const auto& c : sc.cameras) poses[c.id] = c.pose;
    for (const auto& l : sc.lights) poses[l.id] = l.pose;
    // Runs after the loops above so that track samples replace the static poses. Frames wrap:
    // frame 10 of a 4-sample track reads sample 2. A track needs at least one sample, and bake()
    // only emits tracks with two or more.
    for (const auto& t : sc.tracks) poses[t.nodeId] = t.samples[frame % t.samples.size()];

    bool sky = sc.fileName != "hall.sol";
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float t = static_cast<float>(y) / img.h;
            img.rgb[y * img.w + x] = sky ? lerp(Vec3{0.25f, 0.3f, 0.45f}, Vec3{0.08f, 0.08f, 0.1f}, t) : Vec3{1, 0, 1};
            img.depth[y * img.w + x] = 1e30f;
        }
    // Without a camera the tile keeps just its background.
    if (sc.cameras.empty()) return;
    const BakedCamera& cam = sc.cameras[camIndex % sc.cameras.size()];
    Pose cp = poses[cam.id];
    // The conjugate equals the inverse only for a unit quaternion, so camera rotations have to be
    // normalised.
    Quat inv{-cp.rot.x, -cp.rot.y, -cp.rot.z, cp.rot.w};
    auto toView = [&](Vec3 w) {
        Vec3 l = rotate(inv, w - cp.pos);
        // Cameras look along their local -y with z up, so swapping y and z gives the -z view that
        // drawTriangle expects. The swap also mirrors the axes and so decides which winding counts
        // as front-facing.
        return Vec3{l.x, l.z, l.y};
    };

    struct L { LightDesc d; Vec3 pos, dir; };
    std::vector<L> lights;
    for (const auto& l : sc.lights) {
        Pose p = poses[l.id];
        Vec3 dir = rotate(p.rot, {0, -1, 0});
        // With a target, the direction comes from both positions in this frame rather than from
        // the stored rotation; 0xFFFFFFFF means no target.
        if (l.targetId != 0xFFFFFFFFu && poses.count(l.targetId)) dir = normalize(poses[l.targetId].pos - p.pos);
        lights.push_back({l.desc, p.pos, dir});
    }
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& o : sc.objects) {
            Pose op = poses[o.id];
            for (const auto& [matId, tris] : o.groups) {
                // Groups hold material ids, which work as indices here because bake() gives each
                // material its index as id.
                const MaterialDesc& m = sc.materials[matId].desc;
                bool translucent = m.opacity < 1;
                if (translucent != (pass == 1)) continue;
                Vec3 tint{1, 1, 1};
                if (m.baseTexture >= 0) tint = textureTint(sc.textures[m.baseTexture]);
                for (const auto& t : tris) {
                    ViewVert vv[3];
                    uint32_t idx[3] = {t.a, t.b, t.c};
                    for (int k = 0; k < 3; ++k) {
                        const Vertex& v = o.verts[idx[k]];
                        Vec3 wp = op.pos + rotate(op.rot, v.p);
                        Vec3 wn = rotate(op.rot, v.n);
                        Vec3 c = mul(m.ambient, sc.ambient);
                        for (const auto& l : lights) {
                            Vec3 ldir = l.d.kind == LightKind::Directional ? l.dir : normalize(wp - l.pos);
                            // ldir runs from the light towards the surface, hence the minus sign;
                            // faces turned away get zero.
                            float lam = std::max(0.0f, -dot(wn, ldir));
                            float spot = 1;
                            if (l.d.kind == LightKind::Spot) {
                                float ca = dot(ldir, l.dir);
                                float ct = std::cos(radians(l.d.hotspot) / 2), cf = std::cos(radians(l.d.falloff) / 2);
                                // Full strength inside half the hotspot angle, none beyond half
                                // the falloff angle, and linear in the cosine between. For 60 and
                                // 120 degrees, ct = 0.866 and cf = 0.5, so ca = 0.683 gives about
                                // 0.5. Testing ct first avoids a zero division when both angles
                                // are equal.
                                spot = ca >= ct ? 1 : (ca <= cf ? 0 : (ca - cf) / (ct - cf));
                            }
                            c += mul(m.diffuse, l.d.colour) * (l.d.multiplier * lam * spot);
                        }
                        // Clamped before tinting, so strong light cannot push a surface beyond its
                        // tint.
                        c = Vec3{std::min(c.x, 1.f), std::min(c.y, 1.f), std::min(c.z, 1.f)};
                        c = mul(c, tint);
                        if (m.reflectionMap >= 0 && m.detailMap < 0)
                            c = lerp(c, textureTint(sc.textures[m.reflectionMap]), m.reflectionAmount);
                        vv[k] = {toView(wp), c};
                    }
                    drawTriangle(img, vv, cam.desc.fieldOfView, m.opacity, m.additive == 1, m.twoSided,
                                 !translucent);
                }
            }
        }
}

}  // namespace

bool writePreviewSheet(const BakedScene& scene, const std::vector<PreviewShot>& shots, int w, int h, int columns,
                       const std::string& path) {
    // Rounds up so that a partial last row gets space: 7 shots in 3 columns make (7 + 2) / 3 = 3
    // rows. columns must be at least 1.
    int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
    int W = w * columns, H = h * rows;
    std::vector<uint8_t> sheet(static_cast<size_t>(W) * H * 3, 0);
    Image img{w, h, std::vector<Vec3>(static_cast<size_t>(w) * h), std::vector<float>(static_cast<size_t>(w) * h)};
    for (size_t i = 0; i < shots.size(); ++i) {
        renderShot(scene, shots[i].frame, shots[i].camera, img);
        // Tiles fill row by row: with 3 columns, shot index 4 lands in column 1 of row 1. Leftover
        // tiles stay black.
        int ox = static_cast<int>(i % columns) * w, oy = static_cast<int>(i / columns) * h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Vec3 c = img.rgb[y * w + x];
                uint8_t* p = &sheet[(static_cast<size_t>(oy + y) * W + ox + x) * 3];
                p[0] = static_cast<uint8_t>(std::clamp(c.x, 0.f, 1.f) * 255);
                p[1] = static_cast<uint8_t>(std::clamp(c.y, 0.f, 1.f) * 255);
                p[2] = static_cast<uint8_t>(std::clamp(c.z, 0.f, 1.f) * 255);
            }
    }
    return writeRgbPng(path.c_str(), sheet.data(), W, H) == 0;
}

}  // namespace orv::scenegen
