// Lays out a scene file from the in-memory records, little-endian, records
// back to back in the file's section order.
#include "scene/scene_writer.h"

#include <cstring>

namespace orv {

namespace {

// Numbers all go through u32, so the byte order of the file does not depend on the host, and no
// struct is copied whole, so its padding never reaches the file.
class ByteWriter {
public:
    explicit ByteWriter(size_t expectedSize) { bytes_.reserve(expectedSize); }

    void u32(uint32_t value) {
        // Lowest byte first: 0x536F6C31 goes out as 31 6C 6F 53.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(float value) {
        uint32_t bits;
        // Copies the bit pattern; a cast would convert the value instead. 1.0f becomes 0x3F800000
        // and goes out as 00 00 80 3F.
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void floats(const float* values, int count) {
        for (int i = 0; i < count; ++i) f32(values[i]);
    }
    // 32 bytes: the text cut at 32 bytes, zero padded.
    void name(const std::string& text) {
        // A 5-byte name is followed by 27 zeros; one of 32 bytes or more gets none, so a reader
        // cannot rely on a terminator.
        size_t length = text.size() < 32 ? text.size() : 32;
        bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(length));
        bytes_.insert(bytes_.end(), 32 - length, 0);
    }
    // Node transform record: position, scale (always 1), rotation.
    void nodeTransform(const TransformSample& transform) {
        // Ten floats, 40 bytes; fileSize counts them inside its 84, 92 and 116.
        floats(transform.position, 3);
        f32(1.0f);
        f32(1.0f);
        f32(1.0f);
        floats(transform.rotation, 4);
    }

    // Moves the buffer out, so this has to be the last call on the writer.
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

int32_t countOf(size_t size) { return static_cast<int32_t>(size); }

// Repeats the layout of writeScene as arithmetic, so a change to a record there needs the same
// change here. The result only reserves memory: a wrong sum would cost a reallocation or spare
// capacity, not wrong bytes.
size_t fileSize(const Scene& scene) {
    size_t size = 44;
    for (const SceneObject& object : scene.objects) {
        // 84 is the id and two counts (12), the name (32) and the transform (40). A vertex is
        // eight floats, 32 bytes.
        size += 84 + 32 * object.vertices.size();
        // The division comes first so that only whole triangles count: 7 indices are 2 triangles,
        // 24 bytes, plus 8 for the count and material id.
        for (const TriangleGroup& group : object.groups) size += 8 + 12 * (group.triangles.size() / 3);
    }
    // Cameras have 5 words and lights 11 before the 72 bytes of name and transform, giving 92 and
    // 116. A material is 28 words, a texture an id and a name.
    size += 92 * scene.cameras.size() + 116 * scene.lights.size() + 112 * scene.materials.size() +
            36 * scene.textures.size();
    for (const AnimationTrack& track : scene.tracks) size += 8 + 28 * track.samples.size();
    return size;
}

}  // namespace

// The header is eight words and three floats, 44 bytes. Its counts do not follow the order of the
// sections: materials and textures are counted before cameras and lights but written after them,
// so neither order can be derived from the other.
std::vector<uint8_t> writeScene(const Scene& scene) {
    ByteWriter out(fileSize(scene));

    out.u32(kSceneMagic);
    out.i32(countOf(scene.objects.size()));
    out.i32(countOf(scene.materials.size()));
    out.i32(countOf(scene.textures.size()));
    out.i32(countOf(scene.cameras.size()));
    out.i32(countOf(scene.lights.size()));
    out.i32(scene.frameCount);
    out.i32(countOf(scene.tracks.size()));
    out.floats(scene.ambient, 3);

    for (const SceneObject& object : scene.objects) {
        out.u32(object.id);
        // Groups are counted before vertices, although the vertex data comes first below.
        out.i32(countOf(object.groups.size()));
        out.i32(countOf(object.vertices.size()));
        out.name(object.name);
        out.nodeTransform(object.transform);
        for (const SceneVertex& v : object.vertices) {
            out.f32(v.x);
            out.f32(v.y);
            out.f32(v.z);
            out.f32(v.tu0);
            // An in-memory 0.25 is stored as -0.25, which the loader's own negation turns back.
            out.f32(-v.tv0);
            out.f32(v.nx);
            out.f32(v.ny);
            out.f32(v.nz);
        }
        for (const TriangleGroup& group : object.groups) {
            // One or two indices left over at the end are not written, so the count always matches
            // the indices that follow it.
            size_t triangleCount = group.triangles.size() / 3;
            out.i32(countOf(triangleCount));
            out.u32(group.materialId);
            for (size_t i = 0; i < triangleCount * 3; ++i) out.u32(group.triangles[i]);
        }
    }

    for (const SceneCamera& camera : scene.cameras) {
        out.u32(camera.id);
        out.u32(camera.targetId);
        out.f32(camera.fieldOfView);
        out.f32(camera.nearClip);
        out.f32(camera.farClip);
        out.name(camera.name);
        out.nodeTransform(camera.transform);
    }

    for (const SceneLight& light : scene.lights) {
        out.u32(light.id);
        out.u32(light.targetId);
        out.i32(light.kind);
        out.floats(light.colour, 3);
        out.f32(light.multiplier);
        out.i32(light.attenuated);
        out.f32(light.range);
        out.f32(light.hotspot);
        out.f32(light.falloff);
        out.name(light.name);
        out.nodeTransform(light.transform);
    }

    for (const SceneMaterial& material : scene.materials) {
        // The word numbers in the comments below start at 0 with this id, which makes word 16 the
        // first one after the three colours. The ignored words must still be written, or every
        // later field would shift.
        out.u32(material.id);
        out.u32(material.slotIds[kSlot1]);
        out.u32(material.slotIds[kSlotBase]);
        out.u32(material.slotIds[kSlotDetail]);
        out.u32(kNoId);  // slot 4, not kept
        out.u32(kNoId);  // slot 5, not kept
        out.u32(material.slotIds[kSlotReflection]);
        out.floats(material.ambient, 3);
        out.floats(material.diffuse, 3);
        out.floats(material.specular, 3);
        out.f32(0.0f);   // word 16, ignored
        out.i32(material.twoSided);
        out.f32(0.0f);   // word 18, ignored
        out.f32(1.0f);   // words 19-21, ignored
        out.f32(1.0f);
        out.f32(1.0f);
        out.f32(material.detailAmount);
        out.f32(1.0f);   // words 23-24, ignored
        out.f32(1.0f);
        out.f32(material.reflectionAmount);
        out.f32(material.opacity);
        out.i32(material.additive);
    }

    for (const SceneTexture& texture : scene.textures) {
        out.u32(texture.id);
        out.name(texture.fileName);
    }

    for (const AnimationTrack& track : scene.tracks) {
        out.u32(track.nodeId);
        out.i32(countOf(track.samples.size()));
        for (const TransformSample& sample : track.samples) {
            // Seven floats: unlike a node transform, a sample has no scale between position and
            // rotation.
            out.floats(sample.position, 3);
            out.floats(sample.rotation, 4);
        }
    }

    return out.take();
}

}  // namespace orv
