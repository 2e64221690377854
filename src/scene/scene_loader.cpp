// Scene file reader: one pass, front to back, one record or block per read,
// in the file's section order; then textures resolved into materials and
// octrees built. Every count is weighed against the bytes left first.
#include "scene/scene_loader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "image/texture_loader.h"
#include "storage/memory_file.h"

namespace orv {

namespace {

constexpr int32_t kHeaderSize = 44;
constexpr int32_t kObjectRecordSize = 44;
constexpr int32_t kNodeTransformSize = 40;
constexpr int32_t kVertexRecordSize = 32;
constexpr int32_t kGroupRecordSize = 8;
constexpr int32_t kTriangleRecordSize = 12;
constexpr int32_t kCameraRecordSize = 52;
constexpr int32_t kLightRecordSize = 76;
constexpr int32_t kMaterialRecordSize = 112;
constexpr int32_t kTextureRecordSize = 36;
constexpr int32_t kTrackRecordSize = 8;
constexpr int32_t kSampleSize = 28;

uint32_t u32At(const uint8_t* bytes, int offset) {
    const uint8_t* p = bytes + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t i32At(const uint8_t* bytes, int offset) { return static_cast<int32_t>(u32At(bytes, offset)); }
float f32At(const uint8_t* bytes, int offset) {
    const uint32_t bits = u32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
void floatsAt(const uint8_t* bytes, int offset, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = f32At(bytes, offset + 4 * i);
}
// The text of a 32-byte name field: every byte before the first zero byte.
std::string nameAt(const uint8_t* bytes, int offset) {
    const char* text = reinterpret_cast<const char*>(bytes + offset);
    const void* zero = std::memchr(text, 0, 32);
    return std::string(text, zero ? static_cast<const char*>(zero) - text : 32);
}

// Reads whole records from the file; once a read falls short the reader
// stays failed, so the walk stops at the end of the data.
class RecordReader {
public:
    explicit RecordReader(MemoryFile* file) : file_(file) {}

    bool ok() const { return ok_; }
    int64_t bytesLeft() const {
        return ok_ ? static_cast<int64_t>(file_->size) - file_->position : 0;
    }
    // True if `count` records of `size` bytes still fit; fails the reader
    // if not, since the record that needs them cannot be completed.
    bool fits(int32_t count, int32_t size) {
        if (static_cast<int64_t>(count) * size > bytesLeft()) ok_ = false;
        return ok_;
    }
    bool read(void* destination, int32_t size, int32_t count = 1) {
        if (!ok_) return false;
        if (count == 0) return true;
        if (!fits(count, size) || readMemoryFile(destination, size, count, file_) != count) ok_ = false;
        return ok_;
    }
    // How many records of at least `minimumSize` bytes the rest can hold:
    // the capacity to reserve for a section of `count` records.
    size_t capacityFor(int32_t count, int32_t minimumSize) const {
        return static_cast<size_t>(std::min<int64_t>(count, bytesLeft() / minimumSize));
    }

private:
    MemoryFile* file_;
    bool ok_ = true;
};

int32_t nonNegative(int32_t count) { return count < 0 ? 0 : count; }

bool readNodeTransform(RecordReader& reader, TransformSample& transform) {
    uint8_t record[kNodeTransformSize];
    if (!reader.read(record, kNodeTransformSize)) return false;
    floatsAt(record, 0, transform.position, 3);  // the scale at 12..23 is dropped
    floatsAt(record, 24, transform.rotation, 4);
    return true;
}

// A group is kept only if drawing can address every index: below the
// object's vertex count and at or above the first index of the first
// triangle (drawing's vertexBase).
bool groupAddressable(const TriangleGroup& group, int32_t vertexCount) {
    if (group.triangles.empty()) return true;
    const uint32_t base = group.triangles[0];
    for (uint32_t index : group.triangles) {
        if (index >= static_cast<uint32_t>(vertexCount) || index < base) return false;
    }
    return true;
}

bool readGroup(RecordReader& reader, TriangleGroup& group) {
    uint8_t record[kGroupRecordSize];
    if (!reader.read(record, kGroupRecordSize)) return false;
    const int32_t triangleCount = nonNegative(i32At(record, 0));
    group.materialId = u32At(record, 4);
    group.drawIndices.reset();
    if (!reader.fits(triangleCount, kTriangleRecordSize)) return false;
    group.triangles.resize(static_cast<size_t>(triangleCount) * 3);
    uint8_t triangle[kTriangleRecordSize];
    for (int32_t t = 0; t < triangleCount; ++t) {
        if (!reader.read(triangle, kTriangleRecordSize)) return false;
        for (int k = 0; k < 3; ++k) group.triangles[3 * static_cast<size_t>(t) + k] = u32At(triangle, 4 * k);
    }
    group.triangleCount = triangleCount;
    return true;
}

bool readObject(RecordReader& reader, SceneObject& object) {
    uint8_t record[kObjectRecordSize];
    if (!reader.read(record, kObjectRecordSize)) return false;
    object.id = u32At(record, 0);
    const int32_t groupCount = nonNegative(i32At(record, 4));
    const int32_t vertexCount = nonNegative(i32At(record, 8));
    object.name = nameAt(record, 12);
    object.visible = 1;
    if (!readNodeTransform(reader, object.transform)) return false;

    if (!reader.fits(vertexCount, kVertexRecordSize)) return false;
    object.vertices.resize(static_cast<size_t>(vertexCount));
    uint8_t vertex[kVertexRecordSize];
    for (SceneVertex& v : object.vertices) {
        if (!reader.read(vertex, kVertexRecordSize)) return false;
        v.x = f32At(vertex, 0);
        v.y = f32At(vertex, 4);
        v.z = f32At(vertex, 8);
        v.tu0 = f32At(vertex, 12);
        v.tv0 = -f32At(vertex, 16);
        v.nx = f32At(vertex, 20);
        v.ny = f32At(vertex, 24);
        v.nz = f32At(vertex, 28);
    }
    object.vertexCount = vertexCount;

    object.groups.reserve(reader.capacityFor(groupCount, kGroupRecordSize));
    const bool drawable = vertexCount <= kMaxObjectVertices;
    for (int32_t g = 0; g < groupCount; ++g) {
        TriangleGroup group;
        if (!readGroup(reader, group)) return false;
        if (drawable && groupAddressable(group, vertexCount)) object.groups.push_back(std::move(group));
    }
    object.groupCount = static_cast<int32_t>(object.groups.size());
    return true;
}

// First-match lookup by id, as the linear lookups of scene.h answer it but
// in constant time, so a file with many nodes and many tracks (or groups
// and materials) cannot make loading quadratic. Adding an id that is
// already present keeps the earlier record. Nodes are added in the order
// objects, cameras, lights, so a node search sees them in that order.
template <typename T>
class IdIndex {
public:
    void reserve(size_t count) { map_.reserve(count); }
    void add(uint32_t id, T* record) { map_.try_emplace(id, record); }
    T* find(uint32_t id) const {
        const auto it = map_.find(id);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<uint32_t, T*> map_;
};

void readSections(RecordReader& reader, IDirect3DDevice7* device, Scene& scene,
                  const int32_t (&counts)[7]) {
    const auto [objectCount, materialCount, textureCount, cameraCount, lightCount, unusedFrames,
                trackCount] = counts;
    (void)unusedFrames;

    // Every vector is reserved up front for as many records as the bytes
    // left could hold, so no reference taken into it moves later.
    scene.objects.reserve(reader.capacityFor(objectCount, kObjectRecordSize + kNodeTransformSize));
    for (int32_t i = 0; i < objectCount; ++i) {
        SceneObject object;
        if (!readObject(reader, object)) return;
        scene.objects.push_back(std::move(object));
    }

    // Targets and track nodes are searched over the nodes read so far: the
    // index grows as the node sections are read.
    IdIndex<TransformSample> nodes;
    nodes.reserve(scene.objects.size());
    for (SceneObject& object : scene.objects) nodes.add(object.id, &object.transform);

    scene.cameras.reserve(reader.capacityFor(cameraCount, kCameraRecordSize + kNodeTransformSize));
    for (int32_t i = 0; i < cameraCount; ++i) {
        uint8_t record[kCameraRecordSize];
        SceneCamera camera;
        if (!reader.read(record, kCameraRecordSize)) return;
        camera.id = u32At(record, 0);
        camera.targetId = u32At(record, 4);
        camera.fieldOfView = f32At(record, 8);
        camera.nearClip = f32At(record, 12);
        camera.farClip = f32At(record, 16);
        camera.name = nameAt(record, 20);
        camera.target = nodes.find(camera.targetId);  // objects and earlier cameras
        if (!readNodeTransform(reader, camera.transform)) return;
        scene.cameras.push_back(std::move(camera));
        nodes.add(scene.cameras.back().id, &scene.cameras.back().transform);
    }

    scene.lights.reserve(reader.capacityFor(lightCount, kLightRecordSize + kNodeTransformSize));
    for (int32_t i = 0; i < lightCount; ++i) {
        uint8_t record[kLightRecordSize];
        SceneLight light;
        if (!reader.read(record, kLightRecordSize)) return;
        light.id = u32At(record, 0);
        light.targetId = u32At(record, 4);
        light.kind = i32At(record, 8);
        floatsAt(record, 12, light.colour, 3);
        light.multiplier = f32At(record, 24);
        light.attenuated = i32At(record, 28);
        light.range = f32At(record, 32);
        light.hotspot = f32At(record, 36);
        light.falloff = f32At(record, 40);
        light.name = nameAt(record, 44);
        light.target = nodes.find(light.targetId);  // objects, cameras, earlier lights
        if (!readNodeTransform(reader, light.transform)) return;
        scene.lights.push_back(std::move(light));
        nodes.add(scene.lights.back().id, &scene.lights.back().transform);
    }

    scene.materials.reserve(reader.capacityFor(materialCount, kMaterialRecordSize));
    for (int32_t i = 0; i < materialCount; ++i) {
        uint8_t record[kMaterialRecordSize];
        if (!reader.read(record, kMaterialRecordSize)) return;
        SceneMaterial material;
        material.id = u32At(record, 0);
        material.slotIds[kSlot1] = u32At(record, 4);
        material.slotIds[kSlotBase] = u32At(record, 8);
        material.slotIds[kSlotDetail] = u32At(record, 12);
        material.slotIds[kSlotReflection] = u32At(record, 24);
        floatsAt(record, 28, material.ambient, 3);
        floatsAt(record, 40, material.diffuse, 3);
        floatsAt(record, 52, material.specular, 3);
        material.twoSided = i32At(record, 68);
        material.detailAmount = f32At(record, 88);
        material.reflectionAmount = f32At(record, 100);
        material.opacity = f32At(record, 104);
        material.additive = i32At(record, 108);
        scene.materials.push_back(material);
    }

    scene.textures.reserve(reader.capacityFor(textureCount, kTextureRecordSize));
    for (int32_t i = 0; i < textureCount; ++i) {
        uint8_t record[kTextureRecordSize];
        if (!reader.read(record, kTextureRecordSize)) return;
        SceneTexture texture;
        texture.id = u32At(record, 0);
        texture.fileName = nameAt(record, 4);
        texture.texture = loadTexture(device, texture.fileName.c_str());
        scene.textures.push_back(std::move(texture));
    }

    scene.tracks.reserve(reader.capacityFor(trackCount, kTrackRecordSize));
    for (int32_t i = 0; i < trackCount; ++i) {
        uint8_t record[kTrackRecordSize];
        if (!reader.read(record, kTrackRecordSize)) return;
        AnimationTrack track;
        track.nodeId = u32At(record, 0);
        const int32_t sampleCount = nonNegative(i32At(record, 4));
        if (!reader.fits(sampleCount, kSampleSize)) return;
        track.samples.resize(static_cast<size_t>(sampleCount));
        // The samples are read in one block; on a big-endian host each float
        // would need swapping here.
        static_assert(sizeof(TransformSample) == kSampleSize);
        if (!reader.read(track.samples.data(), kSampleSize, sampleCount)) return;
        track.sampleCount = sampleCount;
        track.node = nodes.find(track.nodeId);
        scene.tracks.push_back(std::move(track));
    }
}

}  // namespace

std::unique_ptr<Scene> loadSceneFromFile(IDirect3DDevice7* device, MemoryFile* file,
                                         int32_t octreeThreshold) {
    if (file == nullptr) return nullptr;
    RecordReader reader(file);
    uint8_t header[kHeaderSize];
    if (!reader.read(header, kHeaderSize)) return nullptr;

    auto scene = std::make_unique<Scene>();
    // The magic word at offset 0 is not examined.
    int32_t counts[7];
    for (int i = 0; i < 7; ++i) counts[i] = nonNegative(i32At(header, 4 + 4 * i));
    scene->frameCount = counts[5];
    floatsAt(header, 32, scene->ambient, 3);

    readSections(reader, device, *scene, counts);

    scene->objectCount = static_cast<int32_t>(scene->objects.size());
    scene->cameraCount = static_cast<int32_t>(scene->cameras.size());
    scene->lightCount = static_cast<int32_t>(scene->lights.size());
    scene->materialCount = static_cast<int32_t>(scene->materials.size());
    scene->textureCount = static_cast<int32_t>(scene->textures.size());
    scene->trackCount = static_cast<int32_t>(scene->tracks.size());

    IdIndex<SceneTexture> textures;
    textures.reserve(scene->textures.size());
    for (SceneTexture& texture : scene->textures) textures.add(texture.id, &texture);
    for (SceneMaterial& material : scene->materials) {
        material.slot1Texture = textures.find(material.slotIds[kSlot1]);
        material.baseTexture = textures.find(material.slotIds[kSlotBase]);
        material.detailMap = textures.find(material.slotIds[kSlotDetail]);
        material.reflectionMap = textures.find(material.slotIds[kSlotReflection]);
    }
    IdIndex<SceneMaterial> materials;
    materials.reserve(scene->materials.size());
    for (SceneMaterial& material : scene->materials) materials.add(material.id, &material);
    for (SceneObject& object : scene->objects) {
        if (object.vertexCount <= 0) continue;
        for (TriangleGroup& group : object.groups) {
            group.material = materials.find(group.materialId);
            buildOctree(group, object.vertices, octreeThreshold);
        }
    }
    return scene;
}

std::unique_ptr<Scene> loadScene(IDirect3DDevice7* device, const char* name, int32_t octreeThreshold) {
    if (name == nullptr) return nullptr;
    MemoryFile* file = openMemoryFile(name);
    if (file == nullptr) return nullptr;
    std::unique_ptr<Scene> scene = loadSceneFromFile(device, file, octreeThreshold);
    (void)closeMemoryFile(file);
    return scene;
}

}  // namespace orv
