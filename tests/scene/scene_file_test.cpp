// Scene files: the byte layout the writer produces, reading it back, how
// references resolve, and what the loader makes of damaged files.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "scene/scene_writer.h"
#include "scene_fixtures.h"

namespace orv {
namespace {

using test::loadBytes;

// Assembles the value from its lowest byte up, so the result does not depend on the host's byte
// order. An offset past the end makes at() throw, which fails the test instead of reading beyond
// the data.
uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    return value;
}
// Copies the bit pattern instead of converting the number, so the checks below can compare floats
// exactly.
float f32At(const std::vector<uint8_t>& bytes, size_t offset) {
    const uint32_t bits = u32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
// Going through unsigned gives negative numbers their two's complement bytes: -7 is stored as F9
// FF FF FF.
void putI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Compares bits, not numbers: 0 and -0 count as different, and a NaN equals itself when its bits
// match.
void expectSamePose(const TransformSample& a, const TransformSample& b) {
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
}

// Every field the file carries, compared record by record.
void expectSameContent(const Scene& a, const Scene& b) {
    EXPECT_EQ(a.frameCount, b.frameCount);
    EXPECT_EQ(0, std::memcmp(a.ambient, b.ambient, sizeof a.ambient));
    // Sizes are asserted before each loop because the loop indexes both sides. A failed ASSERT
    // leaves only this helper; the calling test continues.
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const SceneObject &x = a.objects[i], &y = b.objects[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.name, y.name);
        expectSamePose(x.transform, y.transform);
        ASSERT_EQ(x.vertices.size(), y.vertices.size());
        for (size_t v = 0; v < x.vertices.size(); ++v) {
            // Just the first eight floats are compared, which is as much as the file stores for a
            // vertex (32 bytes).
            EXPECT_EQ(0, std::memcmp(&x.vertices[v], &y.vertices[v], 8 * sizeof(float))) << "vertex " << v;
        }
        ASSERT_EQ(x.groups.size(), y.groups.size());
        for (size_t g = 0; g < x.groups.size(); ++g) {
            EXPECT_EQ(x.groups[g].materialId, y.groups[g].materialId);
            EXPECT_EQ(x.groups[g].triangles, y.groups[g].triangles);
        }
    }
    ASSERT_EQ(a.cameras.size(), b.cameras.size());
    for (size_t i = 0; i < a.cameras.size(); ++i) {
        const SceneCamera &x = a.cameras[i], &y = b.cameras[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.targetId, y.targetId);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.fieldOfView, y.fieldOfView);
        EXPECT_EQ(x.nearClip, y.nearClip);
        EXPECT_EQ(x.farClip, y.farClip);
        expectSamePose(x.transform, y.transform);
    }
    ASSERT_EQ(a.lights.size(), b.lights.size());
    for (size_t i = 0; i < a.lights.size(); ++i) {
        const SceneLight &x = a.lights[i], &y = b.lights[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.targetId, y.targetId);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(0, std::memcmp(x.colour, y.colour, sizeof x.colour));
        EXPECT_EQ(x.multiplier, y.multiplier);
        EXPECT_EQ(x.attenuated, y.attenuated);
        EXPECT_EQ(x.range, y.range);
        EXPECT_EQ(x.hotspot, y.hotspot);
        EXPECT_EQ(x.falloff, y.falloff);
        expectSamePose(x.transform, y.transform);
    }
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t i = 0; i < a.materials.size(); ++i) {
        const SceneMaterial &x = a.materials[i], &y = b.materials[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(0, std::memcmp(x.slotIds, y.slotIds, sizeof x.slotIds));
        EXPECT_EQ(0, std::memcmp(x.ambient, y.ambient, sizeof x.ambient));
        EXPECT_EQ(0, std::memcmp(x.diffuse, y.diffuse, sizeof x.diffuse));
        EXPECT_EQ(0, std::memcmp(x.specular, y.specular, sizeof x.specular));
        EXPECT_EQ(x.twoSided, y.twoSided);
        EXPECT_EQ(x.detailAmount, y.detailAmount);
        EXPECT_EQ(x.reflectionAmount, y.reflectionAmount);
        EXPECT_EQ(x.opacity, y.opacity);
        EXPECT_EQ(x.additive, y.additive);
    }
    ASSERT_EQ(a.textures.size(), b.textures.size());
    for (size_t i = 0; i < a.textures.size(); ++i) {
        EXPECT_EQ(a.textures[i].id, b.textures[i].id);
        EXPECT_EQ(a.textures[i].fileName, b.textures[i].fileName);
    }
    ASSERT_EQ(a.tracks.size(), b.tracks.size());
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        EXPECT_EQ(a.tracks[i].nodeId, b.tracks[i].nodeId);
        ASSERT_EQ(a.tracks[i].samples.size(), b.tracks[i].samples.size());
        for (size_t s = 0; s < a.tracks[i].samples.size(); ++s) expectSamePose(a.tracks[i].samples[s], b.tracks[i].samples[s]);
    }
}

// The loaded scene states each length twice, as a count field and as an array size. The two must
// agree even after damaged input, or code that loops by count would run past an array.
void expectCountsMatchArrays(const Scene& scene) {
    EXPECT_EQ(scene.objectCount, static_cast<int32_t>(scene.objects.size()));
    EXPECT_EQ(scene.cameraCount, static_cast<int32_t>(scene.cameras.size()));
    EXPECT_EQ(scene.lightCount, static_cast<int32_t>(scene.lights.size()));
    EXPECT_EQ(scene.materialCount, static_cast<int32_t>(scene.materials.size()));
    EXPECT_EQ(scene.textureCount, static_cast<int32_t>(scene.textures.size()));
    EXPECT_EQ(scene.trackCount, static_cast<int32_t>(scene.tracks.size()));
    for (const SceneObject& object : scene.objects) {
        EXPECT_EQ(object.vertexCount, static_cast<int32_t>(object.vertices.size()));
        EXPECT_EQ(object.groupCount, static_cast<int32_t>(object.groups.size()));
        for (const TriangleGroup& group : object.groups) {
            // Multiplying catches leftover indices that a division would hide: 7 / 3 is 2, but 2 *
            // 3 is not 7.
            EXPECT_EQ(group.triangleCount * 3, static_cast<int32_t>(group.triangles.size()));
        }
    }
    for (const AnimationTrack& track : scene.tracks) {
        EXPECT_EQ(track.sampleCount, static_cast<int32_t>(track.samples.size()));
    }
}

// Computes the file size from the record layout, independently of the writer. The fixed parts are
// a 44-byte header, 92 per camera, 116 per light, 112 per material and 36 per texture. An object
// takes 84 plus its vertices and groups, so a scene with a single dummy has 44 + 84 = 128 bytes.
size_t expectedSize(const Scene& s) {
    size_t size = 44 + 92 * s.cameras.size() + 116 * s.lights.size() + 112 * s.materials.size() +
                  36 * s.textures.size();
    for (const SceneObject& o : s.objects) {
        size += 44 + 40 + 32 * o.vertices.size();
        for (const TriangleGroup& g : o.groups) size += 8 + 12 * (g.triangles.size() / 3);
    }
    for (const AnimationTrack& t : s.tracks) size += 8 + 28 * t.samples.size();
    return size;
}

// Writes a scene, loads it and compares the content, then checks what the file does not carry: the
// fields set up by the loader and the pointers made from ids. A pointer must equal the address of
// an element in the finished arrays, so those arrays may not move once references are resolved.
TEST(SceneFile, RoundTripKeepsEveryFieldAndResolvesReferences) {
    const Scene original = test::sampleScene();
    const std::vector<uint8_t> bytes = writeScene(original);
    EXPECT_EQ(bytes.size(), expectedSize(original));

    std::unique_ptr<Scene> loaded = loadBytes(bytes);
    ASSERT_NE(loaded, nullptr);
    expectSameContent(original, *loaded);
    expectCountsMatchArrays(*loaded);
    Scene& s = *loaded;

    // None of these values comes from the file; they are the state in which a loaded scene starts.
    EXPECT_EQ(s.preBlendHook, nullptr);
    EXPECT_EQ(s.effectHook, nullptr);
    EXPECT_EQ(s.skyBox, nullptr);
    EXPECT_EQ(s.currentCamera, 0);
    EXPECT_EQ(s.objects[0].visible, 1);
    EXPECT_EQ(s.objects[1].visible, 1);

    // Groups refer forward to materials; materials to textures.
    EXPECT_EQ(s.objects[0].groups[0].material, &s.materials[0]);
    EXPECT_EQ(s.objects[0].groups[1].material, &s.materials[1]);
    EXPECT_EQ(s.objects[0].groups[0].drawIndices, nullptr);
    // The octree is ready after loading, while the draw indices are still absent at this point.
    EXPECT_NE(s.objects[0].groups[0].octree, nullptr);
    EXPECT_EQ(s.objects[1].groups.size(), 0u);
    EXPECT_EQ(s.materials[0].baseTexture, &s.textures[0]);
    EXPECT_EQ(s.materials[0].detailMap, nullptr);
    // The picture is absent (no storage), yet the reference stands.
    EXPECT_EQ(s.materials[0].reflectionMap, &s.textures[2]);
    EXPECT_EQ(s.textures[2].texture, nullptr);
    EXPECT_EQ(s.materials[1].detailMap, &s.textures[2]);
    EXPECT_EQ(s.materials[1].slot1Texture, nullptr);

    // Camera 1 aims at camera 0 (read before it); lights see all cameras.
    EXPECT_EQ(s.cameras[0].target, &s.objects[1].transform);
    EXPECT_EQ(s.cameras[1].target, &s.cameras[0].transform);
    EXPECT_EQ(s.lights[0].target, &s.objects[1].transform);
    EXPECT_EQ(s.lights[1].target, nullptr);
    EXPECT_EQ(s.tracks[0].node, &s.objects[0].transform);
    EXPECT_EQ(s.tracks[1].node, &s.cameras[0].transform);
    EXPECT_EQ(s.tracks[2].node, &s.lights[1].transform);
}

// Walks the written bytes from record to record, each offset building on the one before. A record
// that changes size therefore shifts all later checks. Loading is not involved, so an error made
// alike in writer and loader would still show up here.
TEST(SceneFile, ByteLayoutOfEachRecord) {
    Scene scene;
    scene.frameCount = 1;
    scene.ambient[1] = 0.25f;
    scene.objects.push_back(test::quad(7, "Mesh", 0, 0));
    // Leaves a single group of one triangle, which the offsets after the vertices count on.
    scene.objects[0].groups.pop_back();
    scene.objects.push_back(test::dummy(8, "Target"));
    scene.materials.push_back(test::material(0, 0, kNoId, 0));
    scene.textures.push_back(test::texture(0, "checker.jpg"));
    scene.cameras.push_back(test::camera(9, "Cam", 8));
    scene.lights.push_back(test::light(10, "Spot", 1, 8));
    scene.tracks.push_back(test::track(9, 1));
    const std::vector<uint8_t> b = writeScene(scene);

    // Header: magic bytes, then counts in the header's own order.
    EXPECT_EQ(b[0], 0x31);
    EXPECT_EQ(b[1], 0x6C);
    EXPECT_EQ(b[2], 0x6F);
    EXPECT_EQ(b[3], 0x53);
    const uint32_t header[7] = {2, 1, 1, 1, 1, 1, 1};  // objects, materials, textures, cameras, lights, frames, tracks
    for (int i = 0; i < 7; ++i) EXPECT_EQ(u32At(b, 4 + 4 * i), header[i]) << "header word " << i + 1;
    // The ambient colour follows the magic and the seven counts, at 4 + 7 * 4 = 32; its second
    // component is at 36.
    EXPECT_EQ(f32At(b, 36), 0.25f);

    // Object: id, groupCount, vertexCount, name; transform with scale 1;
    // vertices as position, u, v (negated), normal.
    size_t o = 44;
    EXPECT_EQ(u32At(b, o), 7u);
    EXPECT_EQ(u32At(b, o + 4), 1u);
    EXPECT_EQ(u32At(b, o + 8), 4u);
    EXPECT_EQ(std::memcmp(&b[o + 12], "Mesh\0", 5), 0);
    // The transform starts after three 4-byte fields and the 32-byte name, 12 + 32 = 44, and takes
    // 40 bytes, so the vertices begin at 84.
    EXPECT_EQ(f32At(b, o + 44), 1.0f);     // position x
    EXPECT_EQ(f32At(b, o + 56), 1.0f);     // scale x
    EXPECT_EQ(f32At(b, o + 76), 0.6f);     // rotation z
    const size_t v1 = o + 84 + 32;         // second vertex: (1, 0, 0), u 1, tv0 0.5
    EXPECT_EQ(f32At(b, v1), 1.0f);
    EXPECT_EQ(f32At(b, v1 + 12), 1.0f);
    // The sign of v is flipped in the file only: 0.5 in memory is -0.5 here, and the round trip
    // brings back 0.5.
    EXPECT_EQ(f32At(b, v1 + 16), -0.5f);
    EXPECT_EQ(f32At(b, v1 + 28), 1.0f);    // normal z
    const size_t g = o + 84 + 4 * 32;      // group: count, material, indices
    EXPECT_EQ(u32At(b, g), 1u);
    EXPECT_EQ(u32At(b, g + 4), 0u);
    // Indices start 8 bytes into the group, so 16 is the third of them.
    EXPECT_EQ(u32At(b, g + 16), 2u);

    // A dummy takes exactly 84 bytes: the camera follows at once.
    const size_t dummyAt = g + 8 + 12;
    EXPECT_EQ(u32At(b, dummyAt), 8u);
    // With no vertices and no groups, just the id, counts, name and transform are left.
    const size_t c = dummyAt + 84;
    EXPECT_EQ(u32At(b, c), 9u);
    EXPECT_EQ(u32At(b, c + 4), 8u);
    EXPECT_EQ(f32At(b, c + 8), 60.0f);
    EXPECT_EQ(f32At(b, c + 16), 5000.0f);
    // The name comes after five 4-byte fields; 20 + 32 for the name + 40 for the transform give
    // the 92 bytes of a camera.
    EXPECT_EQ(std::memcmp(&b[c + 20], "Cam\0", 4), 0);

    // Light before material although its count comes later in the header.
    const size_t l = c + 92;
    EXPECT_EQ(u32At(b, l), 10u);
    EXPECT_EQ(u32At(b, l + 8), 1u);
    EXPECT_EQ(f32At(b, l + 24), 2.0f);     // multiplier
    EXPECT_EQ(f32At(b, l + 36), 30.0f);    // hotspot
    // A light keeps its name further back, at 44, and 44 + 32 + 40 makes 116.
    EXPECT_EQ(std::memcmp(&b[l + 44], "Spot\0", 5), 0);

    // Slot n lies at m + 4 * n, as the id fills the first word.
    const size_t m = l + 116;              // material words
    EXPECT_EQ(u32At(b, m + 4), kNoId);     // slot 1
    EXPECT_EQ(u32At(b, m + 8), 0u);        // slot 2, base
    EXPECT_EQ(u32At(b, m + 12), kNoId);    // slot 3, detail
    EXPECT_EQ(u32At(b, m + 16), kNoId);    // slot 4
    EXPECT_EQ(u32At(b, m + 20), kNoId);    // slot 5
    EXPECT_EQ(u32At(b, m + 24), 0u);       // slot 6, reflection
    EXPECT_EQ(f32At(b, m + 44), 0.7f);     // diffuse green
    EXPECT_EQ(u32At(b, m + 68), 1u);       // twoSided
    EXPECT_EQ(f32At(b, m + 88), 0.25f);    // detailAmount
    EXPECT_EQ(f32At(b, m + 100), 0.75f);   // reflectionAmount
    EXPECT_EQ(f32At(b, m + 104), 0.5f);    // opacity
    EXPECT_EQ(u32At(b, m + 108), 1u);      // additive

    const size_t t = m + 112;
    EXPECT_EQ(std::memcmp(&b[t + 4], "checker.jpg\0", 12), 0);
    const size_t k = t + 36;
    EXPECT_EQ(u32At(b, k), 9u);
    EXPECT_EQ(u32At(b, k + 4), 1u);
    // One sample of 28 bytes after the 8-byte track head ends the file, so nothing may follow the
    // last track.
    EXPECT_EQ(k + 8 + 28, b.size());
}

TEST(SceneFile, EmptySectionsAndNames) {
    Scene empty;
    // A scene without content is the header alone.
    EXPECT_EQ(writeScene(empty).size(), 44u);
    std::unique_ptr<Scene> loadedEmpty = loadBytes(writeScene(empty));
    ASSERT_NE(loadedEmpty, nullptr);
    expectCountsMatchArrays(*loadedEmpty);
    EXPECT_EQ(loadedEmpty->objectCount + loadedEmpty->cameraCount + loadedEmpty->trackCount, 0);

    // Names: full 32 bytes with no zero byte, a trailing tab, longer names cut.
    const std::string full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    Scene named;
    named.objects.push_back(test::dummy(1, full32));
    // The tab must come back, so names may not be trimmed of white space.
    named.objects.push_back(test::dummy(2, "Lamp\t"));
    named.objects.push_back(test::dummy(3, full32 + "tail"));
    named.textures.push_back(test::texture(0, full32));
    const std::vector<uint8_t> bytes = writeScene(named);
    EXPECT_EQ(bytes.size(), 44u + 3 * 84 + 36);
    // Searches the first object's whole name field. With no zero byte in it, a reader has to stop
    // after 32 bytes or it would run on into the transform.
    EXPECT_EQ(std::memchr(&bytes[44 + 12], 0, 32), nullptr);
    std::unique_ptr<Scene> loaded = loadBytes(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->objects[0].name, full32);
    EXPECT_EQ(loaded->objects[1].name, "Lamp\t");
    EXPECT_EQ(loaded->objects[2].name, full32);
    EXPECT_EQ(loaded->textures[0].fileName, full32);
}

// Changes ids in the sample scene so that references aim at nodes outside the range searched for
// their kind, or at nothing. A reference that finds no node becomes null, and the load still
// succeeds.
TEST(SceneFile, ReferencesResolveOnlyWhereTheLoaderSearches) {
    Scene scene = test::sampleScene();
    scene.cameras[0].targetId = 4;                 // a later camera: not searched
    scene.cameras[1].targetId = 5;                 // a light: not searched for cameras
    scene.lights[0].targetId = 6;                  // a later light: not searched
    scene.lights[1].targetId = 4;                  // any camera is searched for lights
    scene.objects[0].groups[0].materialId = 99;    // unknown ids
    scene.materials[1].slotIds[kSlotBase] = 99;
    scene.tracks[0].nodeId = 99;
    // Tracks come last in the file, after every node has been read, so the order of nodes does not
    // limit them.
    scene.tracks[1].nodeId = 5;                    // tracks see every node
    scene.lights[1].id = 1;                        // shares the mesh's id: objects come first
    // Two nodes now carry id 1, the mesh and a light. This fourth track, checked as tracks[3],
    // must get the mesh.
    scene.tracks.push_back(test::track(1, 3));
    std::unique_ptr<Scene> s = loadBytes(writeScene(scene));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cameras[0].target, nullptr);
    EXPECT_EQ(s->cameras[1].target, nullptr);
    EXPECT_EQ(s->lights[0].target, nullptr);
    EXPECT_EQ(s->lights[1].target, &s->cameras[1].transform);
    EXPECT_EQ(s->objects[0].groups[0].material, nullptr);
    // An unknown material does not cost the group its triangles or its tree.
    EXPECT_NE(s->objects[0].groups[0].octree, nullptr);
    EXPECT_EQ(s->materials[1].baseTexture, nullptr);
    EXPECT_EQ(s->tracks[0].node, nullptr);
    EXPECT_EQ(s->tracks[1].node, &s->lights[0].transform);
    EXPECT_EQ(s->tracks[3].node, &s->objects[0].transform);
}

// Every prefix of a valid file loads without reading past its end: null
// below the header, otherwise the complete records before the cut and
// nothing after it.
TEST(SceneFile, TruncatedFilesKeepTheCompleteRecordsBeforeTheCut) {
    const Scene original = test::sampleScene();
    const std::vector<uint8_t> bytes = writeScene(original);
    // Stops one byte short of the full length, since the round trip test covers the whole file.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        std::unique_ptr<Scene> s = loadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        if (length < 44) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        expectCountsMatchArrays(*s);
        // Both arrays list the sections in the order of the records in the file, not in that of
        // the header's counts. The check below depends on it.
        const size_t kept[6] = {s->objects.size(), s->cameras.size(), s->lights.size(),
                                s->materials.size(), s->textures.size(), s->tracks.size()};
        const size_t all[6] = {original.objects.size(), original.cameras.size(), original.lights.size(),
                               original.materials.size(), original.textures.size(), original.tracks.size()};
        bool cut = false;
        // The section in which the cut falls may keep some of its records, but every later one
        // must be empty. If the cut hits the second camera, one camera remains, and there are no
        // lights, materials, textures or tracks.
        for (int section = 0; section < 6; ++section) {
            if (cut) {
                EXPECT_EQ(kept[section], 0u) << "section " << section;
            }
            cut = cut || kept[section] < all[section];
        }
        // The last byte belongs to the last track, so even a cut of one byte must lose a record.
        EXPECT_TRUE(cut);
        // An object cut inside its vertices or groups is dropped whole, so each one that remains
        // has its full contents.
        for (size_t i = 0; i < s->objects.size(); ++i) {
            EXPECT_EQ(s->objects[i].vertices.size(), original.objects[i].vertices.size());
            EXPECT_EQ(s->objects[i].groups.size(), original.objects[i].groups.size());
        }
        for (size_t i = 0; i < s->tracks.size(); ++i) EXPECT_EQ(s->tracks[i].samples.size(), 3u);
    }
}

// Counts that the file cannot hold never lead to a large allocation;
// negative counts read as 0 and the walk goes on after them.
TEST(SceneFile, OversizedAndNegativeCounts) {
    Scene scene;
    scene.frameCount = 2;
    scene.objects.push_back(test::quad(1, "Mesh", 0, 0));
    scene.cameras.push_back(test::camera(2, "Cam", 1));
    scene.materials.push_back(test::material(0, kNoId, kNoId, kNoId));
    scene.tracks.push_back(test::track(1, 2));
    const std::vector<uint8_t> good = writeScene(scene);
    // The quad has 4 vertices and two groups of one triangle each. This gives group0 = 44 + 84 +
    // 128 = 256, camera = 256 + 40 = 296 and track = 296 + 92 + 112 = 500, in a file of 564 bytes.
    const size_t object = 44, group0 = object + 84 + 4 * 32, camera = group0 + 2 * (8 + 12);
    const size_t track = camera + 92 + 112;

    // The last four numbers are the records expected to survive in each section.
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
        size_t objects, cameras, materials, tracks;
    };
    // Offsets below 44 are header counts. With a huge object count the camera is read as a second
    // object: its field of view, 60.0f, falls on the vertex count and reads as 1,114,636,288, so
    // that object is refused and the walk ends with one. With a huge camera count the material's
    // 112 bytes give a second camera of 92; the 84 bytes then left are too few for a third. A huge
    // count inside a record loses that record as well.
    const Case cases[] = {
        {"huge object count", 4, INT_MAX, 1, 0, 0, 0},
        {"huge material count", 8, INT_MAX, 1, 1, 1, 0},
        {"huge camera count", 16, INT_MAX, 1, 2, 0, 0},  // the material reads as a second camera
        {"huge track count", 28, INT_MAX, 1, 1, 1, 1},
        {"huge vertex count", object + 8, INT_MAX, 0, 0, 0, 0},
        {"huge group count", object + 4, INT_MAX, 0, 0, 0, 0},
        {"huge triangle count", group0, INT_MAX, 0, 0, 0, 0},
        {"huge sample count", track + 4, INT_MAX, 1, 1, 1, 0},
        {"negative light count", 20, -7, 1, 1, 1, 1},
        {"negative frame count", 24, -1, 1, 1, 1, 1},
        {"negative track count", 28, -1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the good bytes, so cases do not add up.
        std::vector<uint8_t> bytes = good;
        putI32(bytes, c.offset, c.value);
        std::unique_ptr<Scene> s = loadBytes(bytes);
        ASSERT_NE(s, nullptr);
        expectCountsMatchArrays(*s);
        EXPECT_EQ(s->objects.size(), c.objects);
        EXPECT_EQ(s->cameras.size(), c.cameras);
        EXPECT_EQ(s->materials.size(), c.materials);
        EXPECT_EQ(s->tracks.size(), c.tracks);
        EXPECT_GE(s->frameCount, 0);
    }

    // A negative vertex or triangle count is 0 and the next record follows.
    Scene markers;
    markers.objects.push_back(test::dummy(1, "A"));
    markers.objects.push_back(test::dummy(2, "B"));
    std::vector<uint8_t> bytes = writeScene(markers);
    // Both counts of the first dummy become negative. As it has neither vertices nor groups, its
    // record still ends at 44 + 84 = 128, where the second one must be found.
    putI32(bytes, 44 + 8, -3);
    putI32(bytes, 44 + 4, -1);
    std::unique_ptr<Scene> s = loadBytes(bytes);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->objects.size(), 2u);
    EXPECT_EQ(s->objects[0].vertexCount, 0);
    EXPECT_EQ(s->objects[0].groupCount, 0);
    EXPECT_EQ(s->objects[1].name, "B");
}

// Groups that drawing could not address are dropped at load; the rest of
// the object and of the file is kept.
TEST(SceneFile, UnaddressableGroupsAreDropped) {
    Scene scene;
    // The quad brings four vertices, numbered 0 to 3, and two good groups. With the three added
    // below, five groups are written.
    SceneObject mesh = test::quad(1, "Mesh", 0, 0);
    mesh.groups.push_back(test::group(0, {0, 1, 4}));        // index past the vertices
    // The first index is 1 and a later one is 0. A group is refused when an index lies below its
    // first.
    mesh.groups.push_back(test::group(0, {1, 2, 3, 0, 1, 2}));  // index below the first index
    mesh.groups.push_back(test::group(0, {}));               // empty: kept
    scene.objects.push_back(std::move(mesh));
    SceneObject big = test::dummy(2, "Big");
    // One vertex over the limit. The group's own indices are small, yet it must go because of the
    // size of the object.
    big.vertices.resize(kMaxObjectVertices + 1);
    big.groups.push_back(test::group(0, {0, 1, 2}));
    scene.objects.push_back(std::move(big));
    SceneObject limit = test::dummy(3, "Limit");
    limit.vertices.resize(kMaxObjectVertices);
    // At the limit itself the highest possible index is still accepted.
    limit.groups.push_back(test::group(0, {0, 1, kMaxObjectVertices - 1}));
    scene.objects.push_back(std::move(limit));
    scene.materials.push_back(test::material(0, kNoId, kNoId, kNoId));

    std::unique_ptr<Scene> s = loadBytes(writeScene(scene));
    ASSERT_NE(s, nullptr);
    expectCountsMatchArrays(*s);
    ASSERT_EQ(s->objects.size(), 3u);
    // Of the five groups the two bad ones are gone. The quad's own two come first, then the empty
    // one, so the order is kept.
    ASSERT_EQ(s->objects[0].groups.size(), 3u);
    EXPECT_EQ(s->objects[0].groups[1].triangles, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(s->objects[0].groups[2].triangleCount, 0);
    // The vertices stay even though the object has lost its only group.
    EXPECT_EQ(s->objects[1].vertexCount, kMaxObjectVertices + 1);
    EXPECT_EQ(s->objects[1].groupCount, 0);
    EXPECT_EQ(s->objects[2].groupCount, 1);
    // The material lies behind all the objects, so finding it shows that the bytes of dropped
    // groups were still consumed.
    EXPECT_EQ(s->materials.size(), 1u);
}

}  // namespace
}  // namespace orv
