// Load-time costs: reading a 2 MB scene file (mostly baked animation, like
// the largest shipped scene) beside a plain read of the same bytes, and the
// octree build for a 50,000-triangle group.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "scene/octree.h"
#include "scene/scene_loader.h"
#include "scene/scene_writer.h"
#include "storage/memory_file.h"

namespace orv {
namespace {

// A sphere of `rings` x `segments` quads (two triangles each).
SceneObject sphere(uint32_t id, int rings, int segments, float radius) {
    // Vertices go in row by row, with segments + 1 in each of rings + 1 rows, so 20 by 40 gives 21
    // * 41 = 861. The extra column repeats the first column's place with tu0 = 1, which lets the
    // last quad end at 1 instead of running back to 0.
    SceneObject object;
    object.id = id;
    object.name = "Sphere";
    for (int r = 0; r <= rings; ++r) {
        const float theta = 3.14159265f * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * 3.14159265f * float(s) / float(segments);
            SceneVertex v;
            v.nx = std::sin(theta) * std::cos(phi);
            v.ny = std::sin(theta) * std::sin(phi);
            v.nz = std::cos(theta);
            v.x = radius * v.nx;
            v.y = radius * v.ny;
            v.z = radius * v.nz;
            v.tu0 = float(s) / float(segments);
            v.tv0 = float(r) / float(rings);
            object.vertices.push_back(v);
        }
    }
    TriangleGroup group;
    group.materialId = 0;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // The row stride is segments + 1, matching the vertex loop. With 40 segments, r = 1
            // and s = 2 give a = 43, b = 44, c = 84 and d = 85.
            const uint32_t a = static_cast<uint32_t>(r * (segments + 1) + s), b = a + 1;
            const uint32_t c = a + static_cast<uint32_t>(segments + 1), d = c + 1;
            group.triangles.insert(group.triangles.end(), {a, c, b, b, c, d});
        }
    }
    // The count must agree with the index list, which holds three indices per triangle.
    group.triangleCount = static_cast<int32_t>(group.triangles.size() / 3);
    object.groups.push_back(std::move(group));
    return object;
}

// About 2.1 MB: 93 tracks of 650 samples and a dozen meshes.
std::vector<uint8_t> largeSceneFile() {
    Scene scene;
    scene.frameCount = 650;
    // Each sphere has 1,600 triangles, well above the threshold of 100 used when loading, so the
    // timed load includes real octree splitting.
    for (uint32_t i = 0; i < 12; ++i) scene.objects.push_back(sphere(i, 20, 40, 10.0f + float(i)));
    // Ids go on from the spheres, giving 103 objects with ids 0 to 102. Track ids 0 to 92 below
    // therefore all name an existing object.
    for (uint32_t i = 12; i < 103; ++i) {
        SceneObject marker;
        marker.id = i;
        marker.name = "Dummy";
        scene.objects.push_back(std::move(marker));
    }
    SceneCamera camera;
    camera.id = 200;
    scene.cameras.push_back(camera);
    SceneMaterial material;
    scene.materials.push_back(material);
    // These tracks take 93 * (8 + 28 * 650) = 1,693,344 bytes, about three quarters of the file.
    for (uint32_t t = 0; t < 93; ++t) {
        AnimationTrack track;
        track.nodeId = t;
        track.samples.resize(650);
        for (int s = 0; s < 650; ++s) track.samples[s].position[0] = float(s);
        scene.tracks.push_back(std::move(track));
    }
    return writeScene(scene);
}

void BM_LoadScene(benchmark::State& state) {
    const std::vector<uint8_t> bytes = largeSceneFile();
    MemoryFile file;
    file.data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(file.data.get(), bytes.data(), bytes.size());
    file.size = static_cast<int32_t>(bytes.size());
    for (auto _ : state) {
        // Rewinding is needed in each pass, as the previous load has moved the position.
        file.position = 0;
        // The scene dies at the end of the loop body, so the time includes freeing it.
        std::unique_ptr<Scene> scene = loadSceneFromFile(nullptr, &file, 100);
        benchmark::DoNotOptimize(scene.get());
    }
    // Widening before the multiplication matters: about 1,000 passes over this file already exceed
    // the 32-bit range.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["fileBytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// The same bytes copied out of the file in one read into a fresh buffer.
void BM_PlainRead(benchmark::State& state) {
    const std::vector<uint8_t> bytes = largeSceneFile();
    MemoryFile file;
    file.data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(file.data.get(), bytes.data(), bytes.size());
    file.size = static_cast<int32_t>(bytes.size());
    for (auto _ : state) {
        file.position = 0;
        // Allocating and zero-filling the buffer is part of the timed work here.
        std::vector<uint8_t> copy(bytes.size());
        benchmark::DoNotOptimize(readMemoryFile(copy.data(), file.size, 1, &file));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Many nodes and many tracks: resolving every track's node must stay
// linear in the file size.
void BM_LoadManyNodesAndTracks(benchmark::State& state) {
    Scene scene;
    scene.frameCount = 1;
    const auto count = static_cast<uint32_t>(state.range(0));
    for (uint32_t i = 0; i < count; ++i) {
        SceneObject marker;
        marker.id = i;
        scene.objects.push_back(std::move(marker));
        AnimationTrack track;
        // Tracks name the objects in reverse order, so track 0 wants the last one. A scan from the
        // front for each track would need about 200 million comparisons at 20,000 nodes.
        track.nodeId = count - 1 - i;
        scene.tracks.push_back(std::move(track));
    }
    const std::vector<uint8_t> bytes = writeScene(scene);
    MemoryFile file;
    file.data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(file.data.get(), bytes.data(), bytes.size());
    file.size = static_cast<int32_t>(bytes.size());
    for (auto _ : state) {
        file.position = 0;
        std::unique_ptr<Scene> loaded = loadSceneFromFile(nullptr, &file, 100);
        benchmark::DoNotOptimize(loaded.get());
    }
    state.counters["fileBytes"] = static_cast<double>(bytes.size());
}
// The second size is 20 times the first: linear work grows about 20 times, quadratic work about
// 400 times.
BENCHMARK(BM_LoadManyNodesAndTracks)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_BuildOctree50k(benchmark::State& state) {
    SceneObject object = sphere(0, 125, 200, 100.0f);  // 50,000 triangles
    TriangleGroup& group = object.groups[0];
    // The group keeps its tree between passes, so from the second pass on the time also covers
    // replacing the old one.
    for (auto _ : state) {
        buildOctree(group, object.vertices, static_cast<int32_t>(state.range(0)));
        benchmark::DoNotOptimize(group.octree.get());
    }
    state.counters["triangles"] = group.triangleCount;
}
BENCHMARK(BM_BuildOctree50k)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
