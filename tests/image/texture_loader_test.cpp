// Texture loaders on the recording device: the creation call and the eight
// level uploads for small and large JPEG pictures and for PCX pictures, the
// JPEG-then-PCX fallback, and failures that must leave nothing behind.
#include "image/texture_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gfx/recording_device.h"
#include "gfx/texture_format.h"
#include "image/image_fixtures.h"
#include "image/jpeg_reader.h"
#include "image/missing_pictures.h"
#include "platform/fake_platform.h"

namespace orv {
namespace {

using test::Bytes;

// The log of one texture: its creation and uploads of levels 0..7, each
// level number as the library clamps it to the chain.
std::string expectedLog(uint32_t w, uint32_t h, uint32_t format, uint32_t levels) {
    // The log names the texture tex#0, so this text fits only the first texture a device makes,
    // with its log empty before the load.
    std::string log = "CreateTexture(" + std::to_string(w) + ", " + std::to_string(h) + ", " +
                      std::to_string(format) + ", " + std::to_string(levels) + ") -> tex#0\n";
    for (uint32_t level = 0; level < 8; ++level) {
        // A level past the end of the chain is logged as the last one. With levels = 4 the uploads
        // read 0, 1, 2, 3, 3, 3, 3, 3; with levels = 9 they read 0 to 7.
        log += "UploadLevel(tex#0, " + std::to_string(level < levels ? level : levels - 1) + ")\n";
    }
    return log;
}

// Gives each test a small archive of JPEG and PCX pictures, a fake platform that collects message
// boxes and a recording device. The loaders find pictures by name through the mounted archive, so
// names used in the tests must match those in SetUp, except where a missing picture is wanted.
class TextureLoader : public ::testing::Test {
protected:
    void SetUp() override {
        setPlatform(&platform_);
        // The report outlives a single test, and the absent-name test below counts on getting
        // exactly one box, so it starts from a clean state here.
        resetMissingPictureReport();
        // 256 entries of three bytes, red first, so entry n starts at byte 3 * n: entry 5 at byte
        // 15, entry 200 at byte 600. Entries not set below stay black.
        Bytes palette(768, 0);
        palette[15] = 0x10;  // entry 5
        palette[16] = 0x20;
        palette[17] = 0x30;
        palette[3 * 200] = 0xFF;  // entry 200: pure red
        Bytes indices(16 * 8);
        // Every third pixel takes entry 200. Since 16 is not a multiple of 3, the pattern shifts
        // between neighbouring rows: row 0 starts with 200, rows 1 and 2 with 5. A row read from
        // the wrong offset would therefore show up.
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = i % 3 == 0 ? 200 : 5;
        pcxIndices_ = indices;
        test::PcxFields f;
        // PCX bounds are inclusive, so 15 and 7 describe a picture of 16 x 8 pixels.
        f.xMax = 15;
        f.yMax = 7;
        f.bytesPerLine = 16;
        ASSERT_TRUE(archive_.replace({
            {"blankwhite.jpg", test::encodeJpeg(test::makeSolid(8, 8, 255, 255, 255), false)},
            {"sky.jpg", test::encodeJpeg(test::makePattern(256, 256), false)},
            {"sky_p.jpg", test::encodeJpeg(test::makePattern(256, 256), true)},
            {"stripes.jpg", test::encodeJpeg(test::makeStripes(256, 256), false)},
            {"odd.jpg", test::encodeJpeg(test::makePattern(100, 60), false)},
            {"wood.pcx", test::makePcx(f, test::encodePcxRows(indices.data(), 16, 8), palette), true},
        }));
    }
    // platform_ is a member of the fixture and dies with it, so the global pointer must be cleared
    // first.
    void TearDown() override { setPlatform(nullptr); }

    // An unchecked downcast: pass only textures made by a RecordingDevice.
    RecordingTexture* recorded(IDirectDrawSurface7* texture) {
        return static_cast<RecordingTexture*>(texture);
    }

    FakePlatform platform_;
    test::MountedArchive archive_;
    RecordingDevice device_;
    // The palette index of each of the 128 pixels, row by row, kept so that the PCX test can work
    // out the colour it expects.
    Bytes pcxIndices_;
};

// The level count in each case is the full chain down to one pixel on the longer side: 8 gives 8,
// 4, 2, 1, which is 4 levels; 256 gives 9; 128 x 64 gives 8.
TEST_F(TextureLoader, JpegTexturesGetTheirFormatAndEightUploads) {
    struct Case {
        const char* name;
        bool rgb24;
        uint32_t w, h, format, levels;
    } cases[] = {
        {"blankwhite.jpg", true, 8, 8, D3DX_SF_R8G8B8, 4},   // chain shorter than eight
        {"blankwhite.jpg", false, 8, 8, D3DX_SF_R5G6B5, 4},
        {"sky.jpg", true, 256, 256, D3DX_SF_R8G8B8, 9},
        {"sky.jpg", false, 256, 256, D3DX_SF_R5G6B5, 9},
        {"sky_p.jpg", false, 256, 256, D3DX_SF_R5G6B5, 9},
        {"odd.jpg", true, 128, 64, D3DX_SF_R8G8B8, 8},       // rounded up by the library
    };
    for (const Case& c : cases) {
        // A new device for each case starts with an empty log and numbers its texture tex#0 again,
        // as expectedLog requires.
        RecordingDevice device;
        IDirectDrawSurface7* texture = loadJpegTexture(c.name, &device, c.rgb24);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(device.log(), expectedLog(c.w, c.h, c.format, c.levels)) << c.name << " " << c.rgb24;
        // Eight uploads are counted even for the 8 x 8 picture, whose chain has only four levels:
        // the last level is then uploaded five times.
        EXPECT_EQ(recorded(texture)->uploadCount(), 8u);
        texture->Release();
    }
    EXPECT_TRUE(platform_.messageBoxes.empty());
}

// Level 0 carries the picture itself; a smaller level is the whole picture
// resampled linearly (not a crop, not a point sample, not the previous level).
TEST_F(TextureLoader, LevelsAreResampledFromTheWholePicture) {
    // The picture is decoded separately here, so the texture is compared with the reader's own
    // pixels and not with the stripes before JPEG compression.
    Image image;
    readJpeg("stripes.jpg", &image);
    ASSERT_NE(image.pixels, nullptr);
    IDirectDrawSurface7* texture = loadJpegTexture("stripes.jpg", &device_, true);
    ASSERT_NE(texture, nullptr);
    // These levels measure 256, 32 and 2 pixels a side.
    for (uint32_t level : {0u, 3u, 7u}) {
        const int size = 256 >> level;
        const std::vector<uint32_t> expected =
            test::linearResample(image.pixels.get(), 256, 256, size, size);
        const std::vector<uint8_t>& data = recorded(texture)->levelData(level);
        // Rows are packed without padding at three bytes a pixel; level 3 holds 32 * 32 * 3 = 3072
        // bytes.
        ASSERT_EQ(data.size(), size_t(size) * size * 3);
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const uint32_t got = unpackPixel(D3DX_SF_R8G8B8, &data[i * 3]) & 0xFFFFFF;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(int((got >> (8 * c)) & 0xFF) -
                                                 int((expected[i] >> (8 * c)) & 0xFF)));
            }
        }
        // Level 0 has the picture's own size and must match exactly. The resampled levels may be
        // off by up to 2 in any colour channel.
        EXPECT_LE(worst, level == 0 ? 0 : 2) << "level " << level;
    }
    texture->Release();
}

TEST_F(TextureLoader, PcxTextureExpandsThePalette) {
    IDirectDrawSurface7* texture = loadPcxTexture("wood.pcx", &device_);
    ASSERT_NE(texture, nullptr);
    // The longer side of 16 gives five levels: 16, 8, 4, 2, 1.
    EXPECT_EQ(device_.log(), expectedLog(16, 8, D3DX_SF_R8G8B8, 5));
    const std::vector<uint8_t>& level0 = recorded(texture)->levelData(0);
    ASSERT_EQ(level0.size(), 16u * 8 * 3);
    for (size_t i = 0; i < pcxIndices_.size(); ++i) {
        const uint32_t pixel = unpackPixel(D3DX_SF_R8G8B8, &level0[3 * i]) & 0xFFFFFF;
        // Index 5 must come out as 0x102030 and index 200 as pure red, which also proves that red
        // and blue are not swapped.
        EXPECT_EQ(pixel, pcxIndices_[i] == 5 ? 0x102030u : 0xFF0000u) << i;
    }
    texture->Release();
}

TEST_F(TextureLoader, LoadTextureTakesJpegIn16BitElsePcx) {
    IDirectDrawSurface7* jpeg = loadTexture(&device_, "sky.jpg");
    ASSERT_NE(jpeg, nullptr);
    uint32_t format = 0;
    jpeg->GetTextureInfo(nullptr, nullptr, &format, nullptr);
    EXPECT_EQ(format, D3DX_SF_R5G6B5);

    // The PCX picture first fails inside libjpeg, silently for the user.
    IDirectDrawSurface7* pcx = loadTexture(&device_, "wood.pcx");
    ASSERT_NE(pcx, nullptr);
    pcx->GetTextureInfo(nullptr, nullptr, &format, nullptr);
    EXPECT_EQ(format, D3DX_SF_R8G8B8);
    EXPECT_TRUE(platform_.messageBoxes.empty());

    // An absent name: one "Picture not found:" box, no texture made.
    device_.clearLog();
    EXPECT_EQ(loadTexture(&device_, "nothere.jpg"), nullptr);
    ASSERT_EQ(platform_.messageBoxes.size(), 1u);
    EXPECT_EQ(platform_.messageBoxes[0].caption, "Picture not found:");
    EXPECT_EQ(platform_.messageBoxes[0].text, "nothere.jpg");
    // An empty log shows that the load gave up before asking the device for a texture.
    EXPECT_EQ(device_.log(), "");
    // Releases are logged too, so both textures are kept until the log has been checked.
    jpeg->Release();
    pcx->Release();
}

TEST_F(TextureLoader, FailedCreationOrUploadLeavesNoTexture) {
    // The flag stays on until it is reset, so both loaders meet the failure.
    device_.failCreateTexture = true;
    EXPECT_EQ(loadJpegTexture("sky.jpg", &device_, true), nullptr);
    EXPECT_EQ(loadPcxTexture("wood.pcx", &device_), nullptr);
    device_.failCreateTexture = false;

    device_.failUpload = true;
    device_.clearLog();
    EXPECT_EQ(loadJpegTexture("blankwhite.jpg", &device_, true), nullptr);
    // The failed creations above used up no number, so this texture is still tex#0. The first
    // failed upload ends the loop at level 0, and the one release gives the texture back.
    EXPECT_EQ(device_.log(), "CreateTexture(8, 8, 1, 4) -> tex#0\n"
                             "UploadLevel(tex#0, 0)\n"
                             "Release(tex#0)\n");
    EXPECT_EQ(loadTexture(&device_, "wood.pcx"), nullptr);
    device_.failUpload = false;

    // With a null device the loaders must return null even though both pictures are in the
    // archive.
    EXPECT_EQ(loadJpegTexture("sky.jpg", nullptr, true), nullptr);
    EXPECT_EQ(loadTexture(nullptr, "wood.pcx"), nullptr);
}

}  // namespace
}  // namespace orv
