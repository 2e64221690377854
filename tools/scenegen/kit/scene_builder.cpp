// Scene assembly and baking; see scene_builder.h.
#include "kit/scene_builder.h"

#include <cstdio>
#include <cstdlib>

namespace orv::scenegen {

namespace {
// Collects materials, texture names and nodes, then flattens them into a BakedScene. The creating
// methods append to a vector and return the index as a handle, through which place, animate and
// roll later change a node. bake() numbers the nodes by kind, works out world poses for each
// frame, aims cameras and lights, and then emits the records and tracks. Parents must be created
// before their children, because bake() composes poses in creation order.
constexpr size_t kMaxObjectVertices = 50000;

// Compares exactly, without a tolerance, so the smallest numeric difference makes bake() emit a
// track.
bool samePose(const Pose& a, const Pose& b) {
    return a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.pos.z == b.pos.z && a.rot.x == b.rot.x &&
           a.rot.y == b.rot.y && a.rot.z == b.rot.z && a.rot.w == b.rot.w;
}

// The engine emits a group's vertices relative to the first index of its
// first triangle, so that index must be the group's smallest: move the
// triangle holding the smallest index to the front and rotate it (a
// rotation keeps the winding) so the smallest index comes first.
void putLowestIndexFirst(std::vector<Tri>& tris) {
    if (tris.empty()) return;
    size_t best = 0;
    uint32_t lowest = 0xFFFFFFFFu;
    for (size_t i = 0; i < tris.size(); ++i) {
        uint32_t m = std::min({tris[i].a, tris[i].b, tris[i].c});
        if (m < lowest) { lowest = m; best = i; }
    }
    std::swap(tris[0], tris[best]);
    // Each pass shifts the corners by one: with lowest 3, {7, 9, 3} becomes {9, 3, 7} and then {3,
    // 7, 9}. The loop ends because this triangle is known to contain lowest.
    Tri& t = tris[0];
    while (t.a != lowest) t = {t.b, t.c, t.a};
}
}  // namespace

SceneBuilder::SceneBuilder(std::string fileName, int frameCount)
    : fileName_(std::move(fileName)), frameCount_(frameCount) {}

// Asking again for the same name returns the first handle, so the list holds no duplicates. The
// comparison is exact.
int SceneBuilder::texture(const std::string& fileName) {
    for (size_t i = 0; i < textures_.size(); ++i)
        if (textures_[i] == fileName) return static_cast<int>(i);
    textures_.push_back(fileName);
    return static_cast<int>(textures_.size() - 1);
}

// Unlike texture(), equal materials are not merged: each call adds an entry, and its handle
// becomes the baked id.
int SceneBuilder::material(const MaterialDesc& m) {
    materials_.push_back(m);
    return static_cast<int>(materials_.size() - 1);
}

int SceneBuilder::object(const std::string& name, Mesh mesh, int parent, bool closed) {
    Node n;
    n.kind = Kind::Object;
    n.name = name;
    n.parent = parent;
    n.mesh = std::move(mesh);
    n.closed = closed;
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size() - 1);
}

// The parts are separate nodes. Placing or animating one leaves the others where they are, so move
// them through a shared parent or handle each one.
std::vector<int> SceneBuilder::objectParts(const std::string& name, const Mesh& mesh, int parent, bool closed) {
    std::vector<int> ids;
    std::vector<Mesh> parts = splitByMaterial(mesh);
    for (size_t i = 0; i < parts.size(); ++i)
        ids.push_back(object(i ? name + std::to_string(i + 1) : name, std::move(parts[i]), parent, closed));
    return ids;
}

// An object without geometry: it is baked with an id and a pose but no vertices, which is enough
// to serve as a target or parent.
int SceneBuilder::marker(const std::string& name, int parent) { return object(name, Mesh{}, parent, false); }

int SceneBuilder::camera(const std::string& name, const CameraDesc& desc, int target, int parent) {
    Node n;
    n.kind = Kind::Camera;
    n.name = name;
    n.parent = parent;
    n.cam = desc;
    n.target = target;
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size() - 1);
}

int SceneBuilder::light(const std::string& name, const LightDesc& desc, int target, int parent) {
    Node n;
    n.kind = Kind::Light;
    n.name = name;
    n.parent = parent;
    n.light = desc;
    n.target = target;
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size() - 1);
}

void SceneBuilder::place(int node, Vec3 pos, Quat rot) { nodes_[node].fixed = {pos, rot}; }
void SceneBuilder::animate(int node, PoseFn fn) { nodes_[node].fn = std::move(fn); }
void SceneBuilder::roll(int cameraNode, std::function<float(int)> fn) { nodes_[cameraNode].rollFn = std::move(fn); }

// A frame function overrides the fixed pose, whichever of place() and animate() was called last.
Pose SceneBuilder::localPose(const Node& n, int frame) const { return n.fn ? n.fn(frame) : n.fixed; }

Pose SceneBuilder::worldPose(int node, int frame) const {
    const Node& n = nodes_[node];
    Pose p = localPose(n, frame);
    if (n.parent >= 0) p = compose(worldPose(n.parent, frame), p);
    if (n.target >= 0 && n.kind != Kind::Object) {
        Vec3 t = worldPose(n.target, frame).pos;
        float r = n.rollFn ? n.rollFn(frame) : 0.0f;
        // Aiming replaces the node's whole rotation, both its own and what it inherited; only the
        // position still comes from the hierarchy.
        p.rot = aimAt(p.pos, t, r);
    }
    return p;
}

BakedScene SceneBuilder::bake() const {
    BakedScene s;
    s.fileName = fileName_;
    s.frameCount = frameCount_;
    s.ambient = ambient_;
    s.textures = textures_;
    for (size_t i = 0; i < materials_.size(); ++i) s.materials.push_back({static_cast<uint32_t>(i), materials_[i]});

    // Ids: objects, then cameras, then lights.
    std::vector<uint32_t> ids(nodes_.size());
    uint32_t next = 0;
    // If nodes are created as camera, object, light, object, their ids become 2, 0, 3, 1. Handles
    // and ids therefore differ, and parent or target handles have to go through ids[] before they
    // are stored.
    for (Kind k : {Kind::Object, Kind::Camera, Kind::Light})
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].kind == k) ids[i] = next++;

    // World poses per frame, parents before children.
    std::vector<std::vector<Pose>> world(nodes_.size(), std::vector<Pose>(frameCount_));
    for (int f = 0; f < frameCount_; ++f) {
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            Pose p = localPose(n, f);
            // Reads a pose filled earlier in this same loop, which holds only while the parent's
            // index is below the child's.
            if (n.parent >= 0) p = compose(world[n.parent][f], p);
            world[i][f] = p;
        }
        // A separate pass, because a target may come later in the list than the node aimed at it.
        // Only rotations change here and only positions are read, so the order of aiming does not
        // matter.
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            if (n.target < 0 || n.kind == Kind::Object) continue;
            float r = n.rollFn ? n.rollFn(f) : 0.0f;
            world[i][f].rot = aimAt(world[i][f].pos, world[n.target][f].pos, r);
        }
    }

    for (Kind k : {Kind::Object, Kind::Camera, Kind::Light})
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            if (n.kind != k) continue;
            uint32_t target = n.target >= 0 ? ids[n.target] : 0xFFFFFFFFu;
            if (k == Kind::Object) {
                // Exactly 50000 vertices still pass; one more ends the whole process, so the
                // caller gets no partial scene.
                if (n.mesh.verts.size() > kMaxObjectVertices) {
                    std::fprintf(stderr, "orvscenes: %s: object %s has %zu vertices (limit %zu)\n",
                                 fileName_.c_str(), n.name.c_str(), n.mesh.verts.size(), kMaxObjectVertices);
                    std::exit(1);
                }
                // The static pose is that of frame 0, so frameCount_ must be at least 1.
                BakedObject o{ids[i], n.name, world[i][0], n.mesh.verts, {}};
                for (const auto& g : n.mesh.groups) {
                    if (g.tris.empty()) continue;
                    // Reordered on a copy, as bake() is const and leaves the node's mesh as it
                    // was.
                    auto tris = g.tris;
                    putLowestIndexFirst(tris);
                    o.groups.push_back({static_cast<uint32_t>(g.material), std::move(tris)});
                }
                s.objects.push_back(std::move(o));
                // Pushed in step with objects, so both lists share an index. Markers count as not
                // closed whatever their flag says.
                s.closed.push_back(n.closed && !n.mesh.verts.empty());
            } else if (k == Kind::Camera) {
                s.cameras.push_back({ids[i], target, n.name, n.cam, world[i][0]});
            } else {
                s.lights.push_back({ids[i], target, n.name, n.light, world[i][0]});
            }
        }

    // One track per node whose world pose changes.
    for (Kind k : {Kind::Object, Kind::Camera, Kind::Light})
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].kind != k) continue;
            bool moves = false;
            // Compares with frame 0 and stops at the first difference. A one-frame scene never
            // gets tracks, and a node that moves in just one frame still stores a sample for each
            // frame.
            for (int f = 1; f < frameCount_ && !moves; ++f) moves = !samePose(world[i][f], world[i][0]);
            if (moves) s.tracks.push_back({ids[i], world[i]});
        }
    return s;
}

}  // namespace orv::scenegen
