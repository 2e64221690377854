// Assembles one scene for the generator: materials, texture names, mesh
// objects in a parent hierarchy, cameras and lights with target markers,
// and per-frame animation given as functions of the frame. bake() turns
// it into flat scene records: world poses per frame (the file format has
// no parents), camera and spot rotations aimed exactly at their targets,
// and one track per node that moves. It does not write files; see
// sol_encode.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/mesh.h"
#include "kit/vecmath.h"

namespace orv::scenegen {


struct MaterialDesc {
    Vec3 ambient{0.2f, 0.2f, 0.2f};
    Vec3 diffuse{0.8f, 0.8f, 0.8f};
    Vec3 specular{0, 0, 0};
    int baseTexture = -1;        // texture handles from SceneBuilder::texture
    int detailMap = -1;
    int reflectionMap = -1;
    float detailAmount = 0;
    float reflectionAmount = 0;
    float opacity = 1;
    int additive = 2;            // 1 additive, 2 ordinary blending (when opacity < 1)
    bool twoSided = false;
};

struct CameraDesc {
    float fieldOfView = 60;
    float nearClip = 2;
    float farClip = 20000;
};

enum class LightKind : int32_t { Point = 0, Spot = 1, Directional = 2 };

struct LightDesc {
    LightKind kind = LightKind::Point;
    Vec3 colour{1, 1, 1};
    float multiplier = 1;
    float hotspot = -1;  // degrees, spots only
    float falloff = -1;
};

// Flat records as the scene file holds them.
struct BakedObject {
    uint32_t id;
    std::string name;
    Pose pose;
    std::vector<Vertex> verts;
    std::vector<std::pair<uint32_t, std::vector<Tri>>> groups;  // material id, triangles
};
struct BakedCamera {
    uint32_t id, targetId;
    std::string name;
    CameraDesc desc;
    Pose pose;
};
struct BakedLight {
    uint32_t id, targetId;
    std::string name;
    LightDesc desc;
    Pose pose;
};
struct BakedMaterial {
    uint32_t id;
    MaterialDesc desc;
};
struct BakedTrack {
    uint32_t nodeId;
    std::vector<Pose> samples;
};
struct BakedScene {
    std::string fileName;
    int frameCount = 1;
    Vec3 ambient;
    std::vector<BakedObject> objects;
    std::vector<BakedCamera> cameras;
    std::vector<BakedLight> lights;
    std::vector<BakedMaterial> materials;
    std::vector<std::string> textures;  // id = index
    std::vector<BakedTrack> tracks;
    // Whether an object is a closed surface (the checks test its winding).
    std::vector<bool> closed;
};

using PoseFn = std::function<Pose(int frame)>;

class SceneBuilder {
public:
    SceneBuilder(std::string fileName, int frameCount);

    [[nodiscard]] int frames() const { return frameCount_; }
    void setAmbient(Vec3 a) { ambient_ = a; }

    // Handle of a picture name, shared by every material that uses it.
    int texture(const std::string& fileName);
    int material(const MaterialDesc& m);

    // Nodes. `parent` is a node handle created earlier, or -1 for the
    // world. Object meshes are in the node's own space. `closed` marks a
    // mesh that encloses a volume (its winding is checked).
    int object(const std::string& name, Mesh mesh, int parent = -1, bool closed = true);
    // One object per triangle group of `mesh` (see splitByMaterial), named
    // `name`, `name2`, `name3`... in group order, so each part is culled by
    // its own box. Returns their handles in that order.
    std::vector<int> objectParts(const std::string& name, const Mesh& mesh, int parent = -1, bool closed = true);
    int marker(const std::string& name, int parent = -1);
    // A camera aimed at `target` (a node handle) in every frame.
    int camera(const std::string& name, const CameraDesc& desc, int target, int parent = -1);
    // A light; spot and directional lights aim at `target` when given.
    int light(const std::string& name, const LightDesc& desc, int target = -1, int parent = -1);

    // Local pose relative to the parent: fixed, or a function of the frame.
    void place(int node, Vec3 pos, Quat rot = {});
    void animate(int node, PoseFn fn);
    // Roll of a camera about its view axis, radians per frame.
    void roll(int cameraNode, std::function<float(int)> fn);

    // Flat records; node ids are objects, then cameras, then lights, in
    // creation order. Exits with a message when an object exceeds the
    // engine's vertex limit.
    [[nodiscard]] BakedScene bake() const;

    // World pose of a node at a frame (for scene code that needs it).
    [[nodiscard]] Pose worldPose(int node, int frame) const;

private:
    enum class Kind { Object, Camera, Light };
    struct Node {
        Kind kind;
        std::string name;
        int parent = -1;
        Mesh mesh;
        bool closed = true;
        Pose fixed;
        PoseFn fn;
        std::function<float(int)> rollFn;
        int target = -1;
        CameraDesc cam;
        LightDesc light;
    };
    Pose localPose(const Node& n, int frame) const;

    std::string fileName_;
    int frameCount_;
    Vec3 ambient_;
    std::vector<std::string> textures_;
    std::vector<MaterialDesc> materials_;
    std::vector<Node> nodes_;
};

}  // namespace orv::scenegen
