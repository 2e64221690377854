// Small scenes built in code for the scene tests, and loading of raw scene
// bytes without a storage (textures then come back null).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_loader.h"
#include "storage/memory_file.h"

namespace orv::test {

// Most functions here fill one scene record from a few arguments plus fixed values, so a test can
// know each field it compares. pose and vertex feed the larger builders, quad extends dummy with
// two groups, and sampleScene joins the records into one scene linked by plain ids. No builder
// checks those ids, so callers keep the references consistent and pass kNoId for an empty link.
// loadBytes serves the reading side: it copies encoded bytes into a MemoryFile that lives only for
// the call and hands it to the loader.
inline std::unique_ptr<Scene> loadBytes(const std::vector<uint8_t>& bytes, int32_t threshold = 100) {
    MemoryFile file;
    // The spare byte is zero and gives empty input a real allocation too; size below leaves it
    // out.
    file.data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(file.data.get(), bytes.data(), bytes.size());
    file.size = static_cast<int32_t>(bytes.size());
    return loadSceneFromFile(nullptr, &file, threshold);
}

// The rotation is a quaternion with w last, and the defaults give the identity. Nothing is
// normalised here, so callers pass unit values.
inline TransformSample pose(float x, float y, float z, float qx = 0, float qy = 0, float qz = 0,
                            float qw = 1) {
    TransformSample t;
    t.position[0] = x;
    t.position[1] = y;
    t.position[2] = z;
    t.rotation[0] = qx;
    t.rotation[1] = qy;
    t.rotation[2] = qz;
    t.rotation[3] = qw;
    return t;
}

inline SceneVertex vertex(float x, float y, float z, float u = 0, float v = 0) {
    SceneVertex s;
    s.x = x;
    s.y = y;
    s.z = z;
    s.nx = 0;
    s.ny = 0;
    s.nz = 1;
    s.tu0 = u;
    s.tv0 = v;
    return s;
}

inline SceneObject dummy(uint32_t id, const std::string& name, TransformSample at = {}) {
    SceneObject object;
    object.id = id;
    object.name = name;
    object.transform = at;
    return object;
}

inline TriangleGroup group(uint32_t materialId, std::vector<uint32_t> triangles) {
    TriangleGroup g;
    g.materialId = materialId;
    // Counts triangles, not indices, so six indices give 2 and a leftover index is not counted.
    // This must come before the move below, which takes the vector's contents.
    g.triangleCount = static_cast<int32_t>(triangles.size() / 3);
    g.triangles = std::move(triangles);
    return g;
}

// A quad of four vertices in two groups (one triangle each).
inline SceneObject quad(uint32_t id, const std::string& name, uint32_t materialA, uint32_t materialB) {
    SceneObject object = dummy(id, name, pose(1, 2, 3, 0, 0, 0.6f, 0.8f));
    object.vertices = {vertex(0, 0, 0, 0, 0.25f), vertex(1, 0, 0, 1, 0.5f), vertex(1, 1, 0, 1, 1),
                       vertex(0, 1, 0, 0, 1)};
    // Only the third vertex leaves the default +z normal; 0.36 + 0.64 = 1 keeps it at unit length.
    object.vertices[2].nx = 0.6f;
    object.vertices[2].nz = 0.8f;
    object.groups.push_back(group(materialA, {0, 1, 2}));
    object.groups.push_back(group(materialB, {1, 2, 3}));
    return object;
}

inline SceneCamera camera(uint32_t id, const std::string& name, uint32_t targetId) {
    SceneCamera c;
    c.id = id;
    c.name = name;
    c.targetId = targetId;
    c.fieldOfView = 60;
    c.nearClip = 1;
    c.farClip = 5000;
    c.transform = pose(0, -100, 10, 0.7071f, 0, 0, 0.7071f);
    return c;
}

inline SceneLight light(uint32_t id, const std::string& name, int32_t kind, uint32_t targetId) {
    SceneLight l;
    l.id = id;
    l.name = name;
    l.kind = kind;
    l.targetId = targetId;
    l.colour[0] = 1.0f;
    l.colour[1] = 0.5f;
    l.colour[2] = 0.25f;
    l.multiplier = 2.0f;
    l.attenuated = 1;
    l.range = 200;
    // Kind 0 has no cone and stores -1 in both fields; any other kind gets a hotspot of 30 inside
    // a falloff of 45.
    l.hotspot = kind == 0 ? -1.0f : 30.0f;
    l.falloff = kind == 0 ? -1.0f : 45.0f;
    l.transform = pose(5, 6, 7);
    return l;
}

inline SceneMaterial material(uint32_t id, uint32_t base, uint32_t detail, uint32_t reflection) {
    SceneMaterial m;
    m.id = id;
    m.slotIds[kSlot1] = kNoId;
    m.slotIds[kSlotBase] = base;
    m.slotIds[kSlotDetail] = detail;
    m.slotIds[kSlotReflection] = reflection;
    // Each colour sets a different component, and the others keep the defaults of SceneMaterial.
    m.ambient[0] = 0.1f;
    m.diffuse[1] = 0.7f;
    m.specular[2] = 0.3f;
    m.twoSided = 1;
    m.detailAmount = 0.25f;
    m.reflectionAmount = 0.75f;
    m.opacity = 0.5f;
    m.additive = 1;
    return m;
}

inline SceneTexture texture(uint32_t id, const std::string& fileName) {
    SceneTexture t;
    t.id = id;
    t.fileName = fileName;
    return t;
}

inline AnimationTrack track(uint32_t nodeId, int samples) {
    AnimationTrack t;
    t.nodeId = nodeId;
    // Sample i sits at (i, 2i, -i) with no rotation, so sample 2 is at (2, 4, -2).
    for (int i = 0; i < samples; ++i) t.samples.push_back(pose(float(i), float(2 * i), float(-i)));
    t.sampleCount = samples;
    return t;
}

// A scene with every kind of record: a mesh, a target dummy, two cameras,
// a spot light aimed at the dummy and a point light, two materials, three
// textures and tracks on an object, a camera and a light.
inline Scene sampleScene() {
    Scene scene;
    // Matches the three samples given to each track below.
    scene.frameCount = 3;
    scene.ambient[0] = 0.04314f;
    scene.ambient[1] = 0.5f;
    scene.ambient[2] = 1.0f;
    scene.objects.push_back(quad(1, "Box01", 10, 11));
    scene.objects.push_back(dummy(2, "Box01.Target", pose(0, 0, -5)));
    scene.cameras.push_back(camera(3, "Camera01", 2));
    // The target is id 3, the first camera, so this link resolves only if the search goes beyond
    // objects.
    scene.cameras.push_back(camera(4, "Camera02", 3));
    scene.lights.push_back(light(5, "Spot01", 1, 2));
    scene.lights.push_back(light(6, "Omni01", 0, kNoId));
    scene.materials.push_back(material(10, 20, kNoId, 22));
    // Texture 22 is the detail map here and the reflection map of material 10, so two materials
    // share one record.
    scene.materials.push_back(material(11, 21, 22, kNoId));
    scene.textures.push_back(texture(20, "checker.jpg"));
    scene.textures.push_back(texture(21, "wall.pcx"));
    scene.textures.push_back(texture(22, "chrome.jpg"));
    scene.tracks.push_back(track(1, 3));
    scene.tracks.push_back(track(3, 3));
    scene.tracks.push_back(track(6, 3));
    return scene;
}

}  // namespace orv::test
