// Mesh primitives; see mesh.h.
#include "kit/mesh.h"

#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace orv::scenegen {

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (const auto& g : groups) n += g.tris.size();
    return n;
}

// Linear search, so a material maps to one group and groups keep the order in which they were
// first asked for. Creating a group can reallocate the vector, so a reference from an earlier call
// must not be used after a call that may add another.
MeshGroup& Mesh::group(int material) {
    for (auto& g : groups)
        if (g.material == material) return g;
    groups.push_back({material, {}});
    return groups.back();
}

// Copies the vertices first, then shifts the triangle indices by the old vertex count. src must be
// a different mesh from dst, because dst.verts grows while src.verts is being walked.
void append(Mesh& dst, const Mesh& src, const Placement& at) {
    uint32_t base = static_cast<uint32_t>(dst.verts.size());
    // Normals scale by the inverse so they stay perpendicular. With scale (2, 1, 1) a slope along
    // (1, -1, 0) becomes (2, -1, 0), and its normal (1, 1, 0) becomes (0.5, 1, 0), still at a
    // right angle. No scale factor may be zero.
    Vec3 inv{1 / at.scale.x, 1 / at.scale.y, 1 / at.scale.z};
    // The inverse scale already mirrors the normals correctly, but mirrored corners run round the
    // triangle the other way, so only the index order needs swapping below.
    bool mirrored = at.scale.x * at.scale.y * at.scale.z < 0;
    for (const auto& v : src.verts) {
        Vertex o = v;
        o.p = at.pos + rotate(at.rot, mul(v.p, at.scale));
        o.n = normalize(rotate(at.rot, mul(v.n, inv)));
        dst.verts.push_back(o);
    }
    for (const auto& g : src.groups) {
        auto& dg = dst.group(g.material);
        for (const auto& t : g.tris) {
            if (mirrored)
                dg.tris.push_back({t.a + base, t.c + base, t.b + base});
            else
                dg.tris.push_back({t.a + base, t.b + base, t.c + base});
        }
    }
}

// Normals and winding have to change together, since the primitives promise that the two agree.
void flipInsideOut(Mesh& m) {
    for (auto& v : m.verts) v.n = -v.n;
    for (auto& g : m.groups)
        for (auto& t : g.tris) std::swap(t.b, t.c);
}

// Merges all groups into one and leaves the vertex order alone, so the copied indices stay valid.
// The result is built aside because calling group() on m could grow the list being walked. A mesh
// without groups stays without any.
void setMaterial(Mesh& m, int material) {
    Mesh out;
    out.verts = m.verts;
    for (auto& g : m.groups) {
        auto& dg = out.group(material);
        dg.tris.insert(dg.tris.end(), g.tris.begin(), g.tris.end());
    }
    m = std::move(out);
}

// Renumbers vertices in order of first use, per group. Triangles {5, 9, 7} and {7, 9, 2} become
// {0, 1, 2} and {2, 1, 3} over vertices 5, 9, 7, 2. A vertex used by two groups is copied into
// both parts, and empty groups yield no part.
std::vector<Mesh> splitByMaterial(const Mesh& m) {
    std::vector<Mesh> parts;
    for (const auto& g : m.groups) {
        if (g.tris.empty()) continue;
        Mesh part;
        // UINT32_MAX marks a vertex not yet copied into this part; the table starts afresh for
        // each group.
        std::vector<uint32_t> remap(m.verts.size(), UINT32_MAX);
        auto& dg = part.group(g.material);
        // t is a copy, so rewriting its indices through the pointers leaves m unchanged.
        for (Tri t : g.tris) {
            for (uint32_t* i : {&t.a, &t.b, &t.c}) {
                if (remap[*i] == UINT32_MAX) {
                    remap[*i] = static_cast<uint32_t>(part.verts.size());
                    part.verts.push_back(m.verts[*i]);
                }
                *i = remap[*i];
            }
            dg.tris.push_back(t);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

namespace {

// Coordinates along one box axis: dense steps through the two bevels,
// `sub` even steps across the flat middle.
std::vector<float> boxAxis(float h, float r, int segs, int sub) {
    // The bevel steps are tangents of even angles, because box() later projects these points onto
    // an arc of radius r about the inner edge. With r = 2 and two segments they lie 0.83 and 2
    // beyond `inner`, which project to 22.5 and 45 degrees; the neighbouring face covers the other
    // half of the quarter turn.
    std::vector<float> v;
    float inner = h - r;
    if (r > 0)
        for (int j = segs; j >= 1; --j) v.push_back(-inner - r * std::tan(radians(45.0f) * j / segs));
    for (int i = 0; i <= sub; ++i) v.push_back(-inner + 2 * inner * i / sub);
    if (r > 0)
        for (int j = 1; j <= segs; ++j) v.push_back(inner + r * std::tan(radians(45.0f) * j / segs));
    return v;
}

float axisOf(Vec3 v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
void setAxis(Vec3& v, int k, float f) { (k == 0 ? v.x : (k == 1 ? v.y : v.z)) = f; }

// A position rounded to whole steps of a tolerance, so that points which coincide up to float
// rounding compare equal. gridSurface() uses it to share normals across seams and poles.
struct PosKey {
    long long x, y, z;
    bool operator==(const PosKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
// Different keys may hash alike without harm, since operator== still compares all three numbers.
struct PosHash {
    size_t operator()(const PosKey& k) const {
        return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
    }
};

}  // namespace

// Lays a grid on each of the six faces of the sharp box, then pulls its points onto the rounded
// shape. Faces share no vertices; along a bevel two faces meet halfway round with the same
// positions and normals, so the edge still shades smoothly.
Mesh box(Vec3 size, int material, float bevel, int bevelSegs, int sub, float uvUnit) {
    Mesh m;
    Vec3 h = size * 0.5f;
    // A radius above half the smallest extent would turn the inner box inside out.
    bevel = std::min({bevel, h.x, h.y, h.z});
    if (bevel <= 0) bevelSegs = 0;
    auto& g = m.group(material);
    // The longest edge gets `sub` splits, shorter ones proportionally fewer.
    float longest = std::max({h.x, h.y, h.z});
    // With sub = 4 and half sizes 10, 5 and 1 this gives 4, 2 and 1 splits; the last rounds to 0
    // and is raised to 1 so that the face still has a quad.
    auto splits = [&](float half) { return std::max(1, static_cast<int>(std::lround(sub * half / longest))); };
    for (int k = 0; k < 3; ++k) {
        // The cyclic choice makes axis a × axis b point along +k. The winding below depends on
        // this order: a, b is counter-clockwise seen from +k, and the face at -k needs the
        // reverse.
        int a = (k + 1) % 3, b = (k + 2) % 3;
        auto va = boxAxis(axisOf(h, a), bevel, bevelSegs, splits(axisOf(h, a)));
        auto vb = boxAxis(axisOf(h, b), bevel, bevelSegs, splits(axisOf(h, b)));
        for (int s = -1; s <= 1; s += 2) {
            uint32_t base = static_cast<uint32_t>(m.verts.size());
            for (size_t j = 0; j < vb.size(); ++j)
                for (size_t i = 0; i < va.size(); ++i) {
                    Vec3 P;
                    setAxis(P, k, s * axisOf(h, k));
                    setAxis(P, a, va[i]);
                    setAxis(P, b, vb[j]);
                    Vertex v;
                    if (bevel > 0) {
                        // C is the nearest point of the box shrunk by the bevel, and the vertex
                        // sits one bevel radius away from it. With half size 5 and bevel 1, the
                        // edge point (5, 5, 0) has C = (4, 4, 0), normal (0.71, 0.71, 0) and
                        // position (4.71, 4.71, 0). On the flat part only component k differs, so
                        // the point stays where it was.
                        Vec3 inner = h - Vec3{bevel, bevel, bevel};
                        Vec3 C{std::clamp(P.x, -inner.x, inner.x), std::clamp(P.y, -inner.y, inner.y),
                               std::clamp(P.z, -inner.z, inner.z)};
                        v.n = normalize(P - C);
                        v.p = C + v.n * bevel;
                    } else {
                        v.p = P;
                        // Only component k is written; the other two must already be zero from the
                        // default Vec3.
                        setAxis(v.n, k, static_cast<float>(s));
                    }
                    // Multiplying by s reverses u on the negative faces, so a picture is not
                    // mirrored when seen from outside. With uvUnit the coordinates count from the
                    // face's centre: a 10 unit edge with uvUnit 5 runs from -1 to 1.
                    if (uvUnit > 0)
                        v.uv = {axisOf(v.p, a) / uvUnit * s, -axisOf(v.p, b) / uvUnit};
                    else
                        v.uv = {(axisOf(v.p, a) / axisOf(h, a) * s + 1) * 0.5f,
                                (1 - axisOf(v.p, b) / axisOf(h, b)) * 0.5f};
                    m.verts.push_back(v);
                }
            uint32_t w = static_cast<uint32_t>(va.size());
            for (uint32_t j = 0; j + 1 < vb.size(); ++j)
                for (uint32_t i = 0; i + 1 < w; ++i) {
                    uint32_t p00 = base + j * w + i, p10 = p00 + 1, p01 = p00 + w, p11 = p01 + 1;
                    if (s > 0) {
                        g.tris.push_back({p00, p10, p11});
                        g.tris.push_back({p00, p11, p01});
                    } else {
                        g.tris.push_back({p00, p11, p10});
                        g.tris.push_back({p00, p01, p11});
                    }
                }
        }
    }
    return m;
}

// Samples the grid row by row, builds the triangles, then derives normals from the triangles that
// were kept. Vertex j * (nu + 1) + i belongs to step (i, j), an order lathe() relies on. nu and nv
// must be at least 1, as both are divisors.
Mesh gridSurface(int nu, int nv, const std::function<Vec3(float, float)>& P, int material, float uRepeat,
                 float vRepeat, bool flip) {
    Mesh m;
    uint32_t w = static_cast<uint32_t>(nu + 1);
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            float u = static_cast<float>(i) / nu, v = static_cast<float>(j) / nv;
            Vertex vx;
            vx.p = P(u, v);
            // Texture v runs against the surface parameter: vRepeat at v = 0, falling to 0 at v =
            // 1.
            vx.uv = {u * uRepeat, (1 - v) * vRepeat};
            m.verts.push_back(vx);
            lo = {std::min(lo.x, vx.p.x), std::min(lo.y, vx.p.y), std::min(lo.z, vx.p.z)};
            hi = {std::max(hi.x, vx.p.x), std::max(hi.y, vx.p.y), std::max(hi.z, vx.p.z)};
        }
    // The tolerance follows the size of the surface: a bounding box diagonal of 200 gives eps =
    // 0.002. The lower limit keeps eps above zero when all points coincide, because the position
    // key divides by it.
    float extent = std::max(length(hi - lo), 1e-6f);
    float eps = extent * 1e-5f;
    auto& g = m.group(material);
    for (uint32_t j = 0; j < static_cast<uint32_t>(nv); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(nu); ++i) {
            uint32_t p00 = j * w + i, p10 = p00 + 1, p01 = p00 + w, p11 = p01 + 1;
            Tri t1{p00, p10, p11}, t2{p00, p11, p01};
            if (flip) { std::swap(t1.b, t1.c); std::swap(t2.b, t2.c); }
            for (Tri t : {t1, t2}) {
                // The cross product's length is twice the triangle's area. Where a row shrinks to
                // a pole, one triangle of each quad collapses and is dropped here, while its
                // vertices stay so that the grid numbering holds.
                Vec3 n = cross(m.verts[t.b].p - m.verts[t.a].p, m.verts[t.c].p - m.verts[t.a].p);
                if (length(n) > eps * eps) g.tris.push_back(t);
            }
        }
    // Area-weighted face normals summed per position, so seams and poles
    // come out smooth.
    std::unordered_map<PosKey, Vec3, PosHash> acc;
    auto key = [&](Vec3 p) {
        return PosKey{std::llround(p.x / eps), std::llround(p.y / eps), std::llround(p.z / eps)};
    };
    // The cross product is left unnormalised so that larger triangles weigh more. Summing by
    // position lets both sides of a seam collect the same total, and flipped triangles yield
    // flipped normals without further work.
    for (const auto& t : g.tris) {
        Vec3 n = cross(m.verts[t.b].p - m.verts[t.a].p, m.verts[t.c].p - m.verts[t.a].p);
        for (uint32_t idx : {t.a, t.b, t.c}) acc[key(m.verts[idx].p)] += n;
    }
    for (auto& v : m.verts) {
        auto it = acc.find(key(v.p));
        // A vertex whose position no kept triangle touches has no sum, so it gets +y to keep its
        // normal at unit length.
        v.n = it == acc.end() ? Vec3{0, 1, 0} : normalize(it->second);
    }
    return m;
}

// Builds one gridSurface() per stretch between creases. The ring at a crease is made twice, once
// in each run, and as normals are only merged within a run the edge stays sharp. The profile must
// not be empty; a single point gives an empty mesh.
Mesh lathe(const std::vector<Vec2>& profile, int segments, int material, const std::vector<int>& creases,
           float uRepeat, float vRepeat) {
    Mesh out;
    std::vector<int> cuts{0};
    // The ends are cuts already, so creases there or outside the profile are ignored. Creases may
    // come in any order; repeated ones produce an empty run, which is skipped below.
    for (int c : creases)
        if (c > 0 && c < static_cast<int>(profile.size()) - 1) cuts.push_back(c);
    cuts.push_back(static_cast<int>(profile.size()) - 1);
    std::sort(cuts.begin(), cuts.end());
    // Profile length for continuous v coordinates across runs.
    std::vector<float> arc(profile.size(), 0);
    // For the profile (0, 0), (3, 0), (3, 1) the lengths are 0, 3, 4, giving v = 1, 0.25 and 0 at
    // vRepeat 1.
    for (size_t i = 1; i < profile.size(); ++i) {
        Vec2 d = profile[i] - profile[i - 1];
        arc[i] = arc[i - 1] + std::sqrt(d.x * d.x + d.y * d.y);
    }
    float total = std::max(arc.back(), 1e-6f);
    for (size_t r = 0; r + 1 < cuts.size(); ++r) {
        int a = cuts[r], b = cuts[r + 1];
        if (b <= a) continue;
        auto P = [&](float u, float v) {
            float fi = a + v * (b - a);
            // At v = 1 the index would be b itself; holding it at b - 1 gives t = 1, which reaches
            // profile[b] without reading beyond the profile.
            int i = std::min(static_cast<int>(fi), b - 1);
            float t = fi - i;
            Vec2 q = profile[i] + (profile[i + 1] - profile[i]) * t;
            float th = u * 2 * kPi;
            // The angle turns from +x towards -z, so dP/du × dP/dv points away from the axis where
            // the profile rises.
            return Vec3{q.x * std::cos(th), q.y, -q.x * std::sin(th)};
        };
        Mesh run = gridSurface(segments, b - a, P, material, uRepeat, 1, false);
        // v follows the profile's length rather than the run's index.
        for (int j = 0; j <= b - a; ++j)
            for (int i = 0; i <= segments; ++i) run.verts[j * (segments + 1) + i].uv.y = (1 - arc[a + j] / total) * vRepeat;
        append(out, run);
    }
    return out;
}

Mesh sphere(float radius, int segments, int rings, int material, float uRepeat, float vRepeat) {
    std::vector<Vec2> prof;
    // The profile climbs from the bottom pole at -90 degrees to the top at +90, as lathe() needs
    // for an outward surface.
    for (int i = 0; i <= rings; ++i) {
        float a = -kPi / 2 + kPi * i / rings;
        prof.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The cosine of a rounded quarter turn is not exactly zero, so the pole radii are set to 0 to
    // make each pole ring a single point.
    prof.front().x = 0;
    prof.back().x = 0;
    return lathe(prof, segments, material, {}, uRepeat, vRepeat);
}

// The profile goes out along the bottom, up the wall and back in along the top, which makes
// lathe() face the caps down and up and the wall outward.
Mesh cylinder(float radius, float height, int segments, int material, float bevel) {
    std::vector<Vec2> prof;
    std::vector<int> creases;
    bevel = std::min({bevel, radius * 0.5f, height * 0.5f});
    prof.push_back({0, 0});
    if (bevel > 0) {
        prof.push_back({radius - bevel, 0});
        // Starts at 1 because the arc's first point, at -90 degrees, is the cap edge just added.
        // The bevelled profile has ten points, so the creases fall at 1 and 8, where the flat caps
        // end.
        for (int i = 1; i <= 3; ++i) {
            float a = -kPi / 2 + kPi / 2 * i / 3;
            prof.push_back({radius - bevel + bevel * std::cos(a), bevel + bevel * std::sin(a)});
        }
        for (int i = 0; i <= 3; ++i) {
            float a = kPi / 2 * i / 3;
            prof.push_back({radius - bevel + bevel * std::cos(a), height - bevel + bevel * std::sin(a)});
        }
        prof.push_back({0, height});
        // The flat caps are runs of their own so their normals stay axial.
        creases = {1, static_cast<int>(prof.size()) - 2};
    } else {
        prof.push_back({radius, 0});
        prof.push_back({radius, height});
        prof.push_back({0, height});
        creases = {1, 2};
    }
    return lathe(prof, segments, material, creases);
}

// The crease at the rim separates the flat base from the slope. The tip vertices share one
// position, so their normals sum to one that points along the axis.
Mesh cone(float radius, float height, int segments, int material) {
    return lathe({{0, 0}, {radius, 0}, {0, height}}, segments, material, {1});
}

Mesh torus(float major, float minor, int segments, int sides, int material) {
    auto P = [&](float u, float v) {
        // The tube angle runs downwards on the outer side, so dP/du × dP/dv points into the tube;
        // the flip passed below turns the surface outward.
        float th = u * 2 * kPi, ph = -v * 2 * kPi;
        float r = major + minor * std::cos(ph);
        return Vec3{r * std::cos(th), minor * std::sin(ph), -r * std::sin(th)};
    };
    return gridSurface(segments, sides, P, material, 4, 1, true);
}

// Sets one ring per path point, square to the local direction. The path needs at least two points,
// and the neighbours on either side of a point must not coincide, or the direction has no length.
Mesh tube(const std::vector<Vec3>& path, float radius, int sides, int material) {
    int n = static_cast<int>(path.size());
    std::vector<Vec3> tang(n), side(n), up(n);
    for (int i = 0; i < n; ++i) {
        Vec3 d = path[std::min(i + 1, n - 1)] - path[std::max(i - 1, 0)];
        tang[i] = normalize(d);
    }
    // Parallel-transported frame, so the tube does not twist.
    Vec3 ref = std::fabs(tang[0].y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    side[0] = normalize(cross(tang[0], ref));
    for (int i = 1; i < n; ++i) {
        // Removes from the previous side vector its part along the new direction and keeps the
        // rest, the smallest change that makes it square again. The previous side must not be
        // parallel to the new direction.
        Vec3 s = side[i - 1] - tang[i] * dot(side[i - 1], tang[i]);
        side[i] = normalize(s);
    }
    for (int i = 0; i < n; ++i) up[i] = cross(side[i], tang[i]);
    auto P = [&](float u, float v) {
        // v comes in steps of 1 / (n - 1); rounding recovers the path index even when the product
        // lands just below it, such as 3.9999 for 4.
        int i = std::min(static_cast<int>(std::lround(v * (n - 1))), n - 1);
        float th = u * 2 * kPi;
        return path[i] + (side[i] * std::cos(th) + up[i] * std::sin(th)) * radius;
    };
    return gridSurface(sides, n - 1, P, material, 1, static_cast<float>(n) / 4, true);
}

// Derives the frame at each ring from finite differences of C. These also sample slightly outside
// 0..1, for instance at -0.001 for t = 0, so C must continue periodically there.
Mesh loopTube(const std::function<Vec3(float)>& C, float radius, int segments, int sides, int material) {
    auto frame = [&](float t, Vec3& T, Vec3& N, Vec3& B) {
        const float h = 1e-3f;
        Vec3 d1 = (C(t + h) - C(t - h)) * (1 / (2 * h));
        Vec3 d2 = (C(t + h) - C(t) * 2 + C(t - h)) * (1 / (h * h));
        T = normalize(d1);
        // Keeps only the part of the second derivative square to the tangent. On a straight
        // stretch it vanishes and leaves no direction to normalise.
        N = normalize(d2 - T * dot(d2, T));
        B = cross(T, N);
    };
    auto P = [&](float u, float v) {
        Vec3 T, N, B;
        // The last ring reuses t = 0, so it matches the first exactly and gridSurface() merges
        // their normals across the seam.
        float t = v >= 1 ? 0 : v;
        frame(t, T, N, B);
        float th = u * 2 * kPi;
        return C(t) + (N * std::cos(th) + B * std::sin(th)) * radius;
    };
    // dP/du × dP/dv points along -(N cos + B sin) for this parameterisation: flip.
    return gridSurface(sides, segments, P, material, 1, static_cast<float>(segments) / 8, true);
}

namespace {

// Positive when b lies counter-clockwise from a; the sign drives both the corner and the inside
// tests below.
float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Expects a counter-clockwise triangle. Points on its border count as inside, so a corner that
// merely touches a candidate ear also blocks it.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross2(b - a, p - a) >= 0 && cross2(c - b, p - b) >= 0 && cross2(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon.
std::vector<Tri> triangulate(const std::vector<Vec2>& poly) {
    std::vector<uint32_t> idx(poly.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint32_t>(i);
    std::vector<Tri> out;
    int guard = 0;
    // Each pass cuts off one corner and starts again from the front, so n corners give n - 2
    // triangles. A quad first yields {3, 0, 1}, and the remaining three corners become {1, 2, 3}.
    while (idx.size() > 3 && guard++ < 100000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            // Reflex and straight corners cannot be ears: a triangle there would lie outside the
            // polygon or have no area.
            if (cross2(b - a, c - b) <= 0) continue;
            bool inside = false;
            for (uint32_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                if (inTriangle(poly[j], a, b, c)) { inside = true; break; }
            }
            if (inside) continue;
            out.push_back({ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate outline: keep what we have
    }
    if (idx.size() == 3) out.push_back({idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace

// Gives each wall four vertices of its own and the caps separate ones, so any edge can be sharp;
// smoothing only makes the normals at a corner equal. Neighbouring outline points must differ, or
// an edge has no direction.
Mesh extrude(const std::vector<Vec2>& outline, float depth, int material, float smoothDeg, float uvUnit) {
    Mesh m;
    auto& g = m.group(material);
    size_t n = outline.size();
    float z0 = -depth / 2, z1 = depth / 2;
    float unit = uvUnit > 0 ? uvUnit : 1;
    std::vector<Vec3> en(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 d = outline[(i + 1) % n] - outline[i];
        // With a counter-clockwise outline the right-hand side of an edge is outside: a bottom
        // edge running (1, 0) gets the normal (0, -1).
        en[i] = normalize(Vec3{d.y, -d.x, 0});
    }
    // Compares cosines instead of angles. With smoothDeg = 30 the limit is 0.866: a 15 degree turn
    // (0.966) is smoothed, a 60 degree turn (0.5) stays sharp.
    float cosSmooth = std::cos(radians(smoothDeg));
    // Distance walked round the outline, so the texture runs on from wall to wall. It meets itself
    // at the starting corner only if the perimeter is a whole number of units.
    float run = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        Vec3 nPrev = en[(i + n - 1) % n], nNext = en[j];
        Vec3 na = smoothDeg > 0 && dot(nPrev, en[i]) > cosSmooth ? normalize(nPrev + en[i]) : en[i];
        Vec3 nb = smoothDeg > 0 && dot(en[i], nNext) > cosSmooth ? normalize(en[i] + nNext) : en[i];
        Vec2 d = outline[j] - outline[i];
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        uint32_t base = static_cast<uint32_t>(m.verts.size());
        m.verts.push_back({{outline[i].x, outline[i].y, z0}, {run / unit, 0}, na});
        m.verts.push_back({{outline[j].x, outline[j].y, z0}, {(run + len) / unit, 0}, nb});
        m.verts.push_back({{outline[j].x, outline[j].y, z1}, {(run + len) / unit, depth / unit}, nb});
        m.verts.push_back({{outline[i].x, outline[i].y, z1}, {run / unit, depth / unit}, na});
        run += len;
        g.tris.push_back({base, base + 1, base + 2});
        g.tris.push_back({base, base + 2, base + 3});
    }
    auto caps = triangulate(outline);
    for (int s = -1; s <= 1; s += 2) {
        uint32_t base = static_cast<uint32_t>(m.verts.size());
        for (auto p : outline)
            m.verts.push_back({{p.x, p.y, s > 0 ? z1 : z0}, {p.x / unit, -p.y / unit}, {0, 0, static_cast<float>(s)}});
        for (auto t : caps) {
            // Both caps use the same triangles; the one at z0 swaps two corners so that it faces
            // -z.
            if (s > 0)
                g.tris.push_back({base + t.a, base + t.b, base + t.c});
            else
                g.tris.push_back({base + t.a, base + t.c, base + t.b});
        }
    }
    return m;
}

// u runs along z and v along x, because z × x gives +y and the surface faces up without a flip.
// That is also why nz comes before nx in the call.
Mesh heightField(float sx, float sz, int nx, int nz, const std::function<float(float, float)>& h, int material,
                 float uvUnit) {
    auto P = [&](float u, float v) {
        float x = -sx / 2 + v * sx, z = -sz / 2 + u * sz;
        return Vec3{x, h(x, z), z};
    };
    Mesh m = gridSurface(nz, nx, P, material, 1, 1, false);
    // Replaces the 0..1 coordinates with positions in units of uvUnit, which must not be zero. A
    // field 200 wide with uvUnit 50 runs from -2 to 2.
    for (auto& v : m.verts) v.uv = {v.p.x / uvUnit, v.p.z / uvUnit};
    return m;
}

namespace {

// 5 × 7 capitals, digits and a little punctuation; '#' is ink.
const std::map<char, std::vector<const char*>>& glyphs() {
    static const std::map<char, std::vector<const char*>> g = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
        {'J', {"  ###", "    #", "    #", "    #", "    #", "#   #", " ### "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
        {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
        {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
        {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    };
    return g;
}

}  // namespace

// A character advances six font pixels, five for the glyph and one gap, and the last gap is taken
// off. Two characters at cell 5 measure 12 - 1 = 11; empty text gives -cell / 5.
float blockTextWidth(const std::string& text, float cell) { return text.size() * 6 * cell / 5 - cell / 5; }

Mesh blockText(const std::string& text, float cell, float depth, int material) {
    Mesh m;
    float px = cell / 5;  // one font pixel
    for (size_t ci = 0; ci < text.size(); ++ci) {
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values other than EOF.
        auto it = glyphs().find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[ci]))));
        if (it == glyphs().end()) continue;
        // Uses the index in the text, so a character without a glyph still takes up its cell.
        float x0 = ci * 6 * px;
        for (int row = 0; row < 7; ++row) {
            const char* line = it->second[row];
            // Joins neighbouring ink in a row into one box, so "#####" costs one box instead of
            // five.
            for (int c = 0; c < 5;) {
                if (line[c] != '#') { ++c; continue; }
                int e = c;
                while (e < 5 && line[e] == '#') ++e;
                Mesh b = box({(e - c) * px, px, depth}, material);
                // The box is centred on its origin, so it is moved to the middle of its run. Row 0
                // is the top of the glyph, centred at 6.5 font pixels, and row 6 at 0.5, so the
                // text stands on y = 0.
                append(m, b, {{x0 + (c + e) * px / 2, (6 - row) * px + px / 2, depth / 2}, {}, {1, 1, 1}});
                c = e;
            }
        }
    }
    return m;
}

}  // namespace orv::scenegen
