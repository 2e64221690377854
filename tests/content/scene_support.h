// Shared by the scene checks: the ten scene files with what the timeline
// needs of each, where the generated content is read from (the archive the
// build made, else the generator's staging folder), and node poses per
// frame as the engine's tracks give them, and boxes and the moves
// between model and world space.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "scene/scene.h"
#include "scene/scene_loader.h"
#include "storage/data_storage.h"
#include "storage/memory_file.h"

namespace orv::scenecheck {

struct Expected {
    const char* file;
    int minFrames;
    int minCameras;
    std::vector<const char*> nodes;
};

inline const std::vector<Expected>& expectations() {
    static const std::vector<Expected> e = {
        {"kimble.sol", 650, 1, {}},
        {"kuja.sol", 590, 1, {}},
        {"hall.sol", 364, 3, {"FLARE01", "FLARE02", "FLARE03", "FLARE04"}},
        {"car.sol", 382, 4, {"FlareDummy01", "FlareDummy02", "FlareDummy03", "FlareDummy04"}},
        {"closer.sol", 554, 1, {}},
        {"slerssii.sol", 235, 2, {}},
        {"hallintaa.sol", 187, 1, {}},
        {"poks.sol", 189, 1, {}},
        {"lamppu.sol", 748, 2, {}},
        {"holo.sol", 353, 1, {}},
    };
    return e;
}

// Where the content comes from: the packed archive if it holds the scenes,
// else the generator's staging folder.
class ContentSource {
public:
    ContentSource() {
        const char* bin = std::getenv("ORV_BINARY_DIR");
        std::string root = bin ? bin : ".";
        if (storage_.mountArchive((root + "/orvantika.dat").c_str()) && storage_.containsFile("kimble.sol")) {
            useArchive_ = true;
            setProcessStorage(&storage_);
        }
        folder_ = root + "/content";
    }
    ~ContentSource() {
        if (useArchive_) setProcessStorage(nullptr);
    }

    bool exists(const std::string& name) const {
        return useArchive_ ? storage_.containsFile(name.c_str()) != 0
                           : std::filesystem::exists(folder_ + "/" + name);
    }

    std::unique_ptr<Scene> load(const std::string& name) const {
        MemoryFile* file = nullptr;
        if (useArchive_) {
            file = openMemoryFile(storage_, name.c_str());
        } else {
            std::ifstream in(folder_ + "/" + name, std::ios::binary);
            if (!in) return nullptr;
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            file = new MemoryFile;
            file->data = std::make_unique<uint8_t[]>(bytes.size());
            std::memcpy(file->data.get(), bytes.data(), bytes.size());
            file->size = static_cast<int32_t>(bytes.size());
        }
        if (!file) return nullptr;
        // No device: pictures are not uploaded, only the records are built.
        auto scene = loadSceneFromFile(nullptr, file, 100);
        if (useArchive_) closeMemoryFile(file);
        else delete file;
        return scene;
    }

    std::string describe() const { return useArchive_ ? "archive" : folder_; }

private:
    DataStorage storage_;
    bool useArchive_ = false;
    std::string folder_;
};

inline ContentSource& source() {
    static ContentSource s;
    return s;
}

// The pose of a node at a frame: its track's sample when one moves it
// (the later track wins), else its loaded transform.
inline TransformSample poseAt(const Scene& scene, uint32_t id, const TransformSample& loaded, int frame) {
    TransformSample t = loaded;
    for (const auto& track : scene.tracks)
        if (track.nodeId == id && frame < track.sampleCount) t = track.samples[frame];
    return t;
}

inline const TransformSample* loadedTransform(const Scene& scene, uint32_t id) {
    for (const auto& o : scene.objects)
        if (o.id == id) return &o.transform;
    for (const auto& c : scene.cameras)
        if (c.id == id) return &c.transform;
    for (const auto& l : scene.lights)
        if (l.id == id) return &l.transform;
    return nullptr;
}

// Row-vector rotation matrix of a quaternion, in the device's formula.
inline void rotationMatrix(const float q[4], double m[3][3]) {
    double x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1 - 2 * (y * y + z * z); m[0][1] = 2 * (x * y + z * w);     m[0][2] = 2 * (x * z - y * w);
    m[1][0] = 2 * (x * y - z * w);     m[1][1] = 1 - 2 * (x * x + z * z); m[1][2] = 2 * (y * z + x * w);
    m[2][0] = 2 * (x * z + y * w);     m[2][1] = 2 * (y * z - x * w);     m[2][2] = 1 - 2 * (x * x + y * y);
}

struct Box {
    double lo[3] = {1e30, 1e30, 1e30};
    double hi[3] = {-1e30, -1e30, -1e30};
    void add(const SceneVertex& v) {
        double p[3] = {v.x, v.y, v.z};
        for (int j = 0; j < 3; ++j) {
            lo[j] = std::min(lo[j], p[j]);
            hi[j] = std::max(hi[j], p[j]);
        }
    }
    [[nodiscard]] bool contains(const double p[3], double margin) const {
        for (int j = 0; j < 3; ++j)
            if (p[j] < lo[j] - margin || p[j] > hi[j] + margin) return false;
        return true;
    }
    [[nodiscard]] double diagonal() const {
        return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                         (hi[2] - lo[2]) * (hi[2] - lo[2]));
    }
};

// A world point in an object's model space at a pose (the inverse of the
// rotation followed by the translation).
inline void toModel(const TransformSample& pose, const float world[3], double out[3]) {
    double r[3][3];
    rotationMatrix(pose.rotation, r);
    double d[3] = {world[0] - pose.position[0], world[1] - pose.position[1], world[2] - pose.position[2]};
    for (int i = 0; i < 3; ++i) out[i] = d[0] * r[i][0] + d[1] * r[i][1] + d[2] * r[i][2];
}
inline void toWorld(const TransformSample& pose, const SceneVertex& v, double out[3]) {
    double r[3][3];
    rotationMatrix(pose.rotation, r);
    double p[3] = {v.x, v.y, v.z};
    for (int j = 0; j < 3; ++j) out[j] = p[0] * r[0][j] + p[1] * r[1][j] + p[2] * r[2][j] + pose.position[j];
}

// Vertices welded by position: `id[i]` numbers vertex i's position rounded
// to 1/`perUnit`, so seams between faces count as shared; `count` ids.
struct Welded {
    std::vector<int> id;
    int count = 0;
};
inline Welded weldPositions(const SceneObject& o, float perUnit) {
    std::map<std::tuple<long, long, long>, int> weld;
    Welded w;
    w.id.resize(o.vertices.size());
    for (size_t i = 0; i < o.vertices.size(); ++i) {
        const auto& v = o.vertices[i];
        auto key = std::make_tuple(std::lround(v.x * perUnit), std::lround(v.y * perUnit), std::lround(v.z * perUnit));
        w.id[i] = weld.emplace(key, static_cast<int>(weld.size())).first->second;
    }
    w.count = static_cast<int>(weld.size());
    return w;
}

// The file name in test names and failure messages.
inline void PrintTo(const Expected& e, std::ostream* os) { *os << e.file; }
// The file name without its extension, as a test name suffix.
inline std::string sceneTestName(const ::testing::TestParamInfo<Expected>& info) {
    std::string n = info.param.file;
    return n.substr(0, n.find('.'));
}

}  // namespace orv::scenecheck
