// Loading by name through the process-wide storage with textures uploaded
// on the recording device: found and missing scene files, found and missing
// pictures, and one device texture per scene even for a shared picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gfx/recording_device.h"
#include "scene/scene_loader.h"
#include "scene/scene_writer.h"
#include "scene_fixtures.h"
#include "storage/archive_writer.h"
#include "storage/data_storage.h"

namespace orv {
namespace {

// An 8 x 8 palettised PCX picture, every pixel palette entry 5.
std::vector<uint8_t> smallPcx() {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel
    out[8] = 7;   // xMax
    out[10] = 7;  // yMax
    out[65] = 1;  // planes
    out[66] = 8;  // bytes per line
    for (int row = 0; row < 8; ++row) {
        out.push_back(0xC8);  // a run of 8
        out.push_back(5);
    }
    out.push_back(12);
    std::vector<uint8_t> palette(768, 0);
    palette[15] = 0x80;
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

class SceneStorage : public ::testing::Test {
protected:
    void SetUp() override {
        Scene scene;
        scene.frameCount = 1;
        scene.cameras.push_back(test::camera(1, "Cam", kNoId));
        scene.textures.push_back(test::texture(0, "wood.pcx"));
        scene.textures.push_back(test::texture(1, "missing.jpg"));
        scene.materials.push_back(test::material(0, 0, kNoId, 1));
        ArchiveWriter writer;
        ASSERT_EQ(writer.add("a.sol", writeScene(scene), 1), 0);
        ASSERT_EQ(writer.add("b.sol", writeScene(scene), 1), 0);
        ASSERT_EQ(writer.add("wood.pcx", smallPcx(), 1), 0);
        char path[] = "/tmp/orv_scene_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = path;
        ASSERT_EQ(writer.writeTo(path_.c_str()), 0);
        ASSERT_EQ(storage_.mountArchive(path_.c_str()), 1);
        setProcessStorage(&storage_);
    }
    void TearDown() override {
        setProcessStorage(nullptr);
        storage_.unmountAll();
        std::remove(path_.c_str());
    }

    std::string path_;
    DataStorage storage_;
    RecordingDevice device_;
};

TEST_F(SceneStorage, LoadsByNameAndUploadsEachScenesOwnTextures) {
    std::unique_ptr<Scene> a = loadScene(&device_, "a.sol", 100);
    std::unique_ptr<Scene> b = loadScene(&device_, "b.sol", 100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->cameraCount, 1);
    ASSERT_EQ(a->textureCount, 2);
    EXPECT_NE(a->textures[0].texture, nullptr);
    EXPECT_EQ(a->textures[1].texture, nullptr);
    EXPECT_EQ(a->materials[0].baseTexture, &a->textures[0]);
    EXPECT_EQ(a->materials[0].reflectionMap, &a->textures[1]);
    EXPECT_NE(b->textures[0].texture, nullptr);
    EXPECT_NE(b->textures[0].texture, a->textures[0].texture);
}

TEST_F(SceneStorage, MissingFileOrStorageGivesNull) {
    EXPECT_EQ(loadScene(&device_, "absent.sol", 100), nullptr);
    EXPECT_EQ(loadScene(&device_, "A.SOL", 100), nullptr);  // storage names are exact
    EXPECT_EQ(loadScene(&device_, nullptr, 100), nullptr);
    setProcessStorage(nullptr);
    EXPECT_EQ(loadScene(&device_, "a.sol", 100), nullptr);
}

}  // namespace
}  // namespace orv
