// The in-memory scene: meshes, cameras, lights, materials, texture
// references and baked animation, as built by the loader (scene_loader.h)
// or filled in by code that writes scene files (scene_writer.h). Every
// scene-related step (posing, camera and light set-up, object drawing,
// flares) works on these records. This file holds the records and the
// lookups over them; it does not read files, draw or animate.
//
// Ownership: a Scene owns its objects, cameras, lights, materials, textures
// (including the device texture of each SceneTexture) and tracks, and every
// group owns its triangles, draw scratch and octree. "Reference" fields are
// non-owning pointers into the same scene (or null); they point into the
// scene's vectors, so those vectors must not grow after references are set.
// A Scene may be moved (vector buffers move with it) but not copied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/octree.h"

namespace orv {

class IDirectDrawSurface7;
struct SkyBox;

// The pose of a node: position, then the rotation quaternion with w last.
// Same layout as the 28-byte samples of a scene file.
struct TransformSample {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
};
static_assert(sizeof(TransformSample) == 28, "TransformSample is the 28-byte sample layout");

// One vertex in the device's XYZ | NORMAL | TEX2 layout (FVF 0x212), so
// drawing copies it into the vertex buffer as it stands. tv0 is the file's
// v negated; tu1, tv1 are written by drawing when it emits the vertex.
struct SceneVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float tu0 = 0.0f, tv0 = 0.0f;
    float tu1 = 0.0f, tv1 = 0.0f;
};
static_assert(sizeof(SceneVertex) == 40, "SceneVertex is the 40-byte FVF 0x212 vertex");

constexpr uint32_t kNoId = 0xFFFFFFFFu;   // "none" wherever an id may be absent

struct SceneTexture;
struct SceneMaterial;

// The triangles of one object that share one material.
struct TriangleGroup {
    int32_t triangleCount = 0;
    std::vector<uint32_t> triangles;        // 3 vertex indices per triangle, file order
    uint32_t materialId = kNoId;
    SceneMaterial* material = nullptr;      // reference, resolved at the end of loading
    std::unique_ptr<uint16_t[]> drawIndices;  // drawing scratch; null after loading
    int32_t drawIndexCount = 0;             // drawing scratch
    int32_t vertexBase = 0;                 // drawing scratch
    std::unique_ptr<Octree> octree;         // built at the end of loading
};

struct SceneObject {
    uint32_t id = 0;
    TransformSample transform;
    int32_t visible = 1;
    int32_t vertexCount = 0;
    int32_t groupCount = 0;
    std::string name;                       // bytes before the zero byte; tabs kept
    std::vector<SceneVertex> vertices;
    std::vector<TriangleGroup> groups;
};

struct SceneCamera {
    uint32_t id = 0;
    TransformSample transform;
    uint32_t targetId = kNoId;
    TransformSample* target = nullptr;      // reference; not used by the camera set-up
    std::string name;
    float fieldOfView = 60.0f;              // degrees
    float nearClip = 1.0f;
    float farClip = 1000.0f;
};

struct SceneLight {
    uint32_t id = 0;
    TransformSample transform;
    std::string name;
    uint32_t targetId = kNoId;
    TransformSample* target = nullptr;      // reference
    int32_t kind = 0;                       // 0 point, 1 spot, 2 directional
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float multiplier = 1.0f;
    int32_t attenuated = 0;
    float range = 0.0f;
    float hotspot = -1.0f;                  // degrees
    float falloff = -1.0f;                  // degrees
};

// Indices into SceneMaterial::slotIds: the file's texture slots 1, 2, 3, 6.
enum MaterialSlot : int { kSlot1 = 0, kSlotBase = 1, kSlotDetail = 2, kSlotReflection = 3 };

struct SceneMaterial {
    uint32_t id = 0;
    uint32_t slotIds[4] = {kNoId, kNoId, kNoId, kNoId};  // file slots 1, 2, 3, 6
    SceneTexture* slot1Texture = nullptr;   // references, resolved at the end of loading
    SceneTexture* baseTexture = nullptr;
    SceneTexture* detailMap = nullptr;
    SceneTexture* reflectionMap = nullptr;
    float ambient[3] = {1.0f, 1.0f, 1.0f};
    float diffuse[3] = {1.0f, 1.0f, 1.0f};
    float specular[3] = {0.0f, 0.0f, 0.0f};
    int32_t twoSided = 0;
    float reflectionAmount = 0.0f;
    float detailAmount = 0.0f;
    float opacity = 1.0f;
    int32_t additive = 2;                   // 1 additive, other values alpha blending
};

struct SceneTexture {
    uint32_t id = 0;
    std::string fileName;
    IDirectDrawSurface7* texture = nullptr;  // owned; null when no reader could load it

    SceneTexture() = default;
    ~SceneTexture();                         // releases the device texture
    SceneTexture(SceneTexture&& other) noexcept;
    SceneTexture& operator=(SceneTexture&& other) noexcept;
    SceneTexture(const SceneTexture&) = delete;
    SceneTexture& operator=(const SceneTexture&) = delete;
};

struct AnimationTrack {
    int32_t sampleCount = 0;
    uint32_t nodeId = kNoId;                // the file's node id (kept for writing)
    TransformSample* node = nullptr;        // reference to the moved node's transform
    std::vector<TransformSample> samples;   // sample n is the pose at frame n
};

struct Scene {
    void (*preBlendHook)() = nullptr;
    void (*effectHook)() = nullptr;
    int32_t objectCount = 0;
    int32_t materialCount = 0;
    int32_t textureCount = 0;
    int32_t cameraCount = 0;
    int32_t frameCount = 0;
    int32_t trackCount = 0;
    int32_t lightCount = 0;
    int32_t currentCamera = 0;
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    SkyBox* skyBox = nullptr;               // not owned; may be shared between scenes
    std::vector<SceneObject> objects;
    std::vector<SceneCamera> cameras;
    std::vector<SceneLight> lights;
    std::vector<SceneMaterial> materials;
    std::vector<SceneTexture> textures;
    std::vector<AnimationTrack> tracks;
    int32_t drawnPolygons = 0;
    int32_t drawnVertices = 0;
    int32_t drawnObjects = 0;

    Scene() = default;
    Scene(Scene&&) = default;
    Scene& operator=(Scene&&) = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

// Lookups: linear scans in array order, the first match wins; null when
// nothing matches (or for a null scene or name). Any thread that owns the
// scene; nothing is allocated.

// First object whose name equals `name` ignoring the case of ASCII letters
// only (a tab or any other byte must match exactly).
SceneObject* findObjectByName(Scene* scene, const char* name);
// First object with that id (objects only).
SceneObject* findObjectById(Scene* scene, uint32_t id);
// Transform of the first object with that id, else of the first camera,
// else of the first light.
TransformSample* findNodeTransform(Scene* scene, uint32_t id);
SceneTexture* findTexture(Scene* scene, uint32_t id);
SceneMaterial* findMaterial(Scene* scene, uint32_t id);

}  // namespace orv
