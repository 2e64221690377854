// The PNG writer: pixels survive a round trip through libpng; failures
// leave no file behind.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "image_out/png_writer.h"

namespace orv {
namespace {

TEST(PngWriter, WritesPixelsThatReadBackUnchanged) {
    const auto path = std::filesystem::temp_directory_path() / "orv_image_out_png_test.png";
    std::vector<uint8_t> rgba(3 * 2 * 4);
    // The 24 bytes run from 0 to 23 * 11 = 253, all different and none wrapped. The alpha bytes
    // are 33, 77, 121 and so on, so a writer that dropped alpha or multiplied it into the colours
    // would fail.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 11);
    ASSERT_EQ(writePng(path.string().c_str(), rgba.data(), 3, 2), 0);

    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.string().c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // The format asked for must be set after the header is read and before PNG_IMAGE_SIZE, which
    // uses it to work out the buffer size, here 3 * 2 * 4 = 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgba);
    std::filesystem::remove(path);
}

TEST(PngWriter, FramePngsAreOpaqueRgbWithTheSameColours) {
    const auto path = std::filesystem::temp_directory_path() / "orv_image_out_frame_png_test.png";
    std::vector<uint8_t> rgba(64 * 8 * 4);
    // Every fourth byte is an opaque alpha; the others wrap past 255, for example i = 300 gives
    // 700, stored as 188.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 7 / 3);
    ASSERT_EQ(writeFramePng(path.string().c_str(), rgba.data(), 64, 8), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.string().c_str()));
    // After the header is read, format describes the file itself, so this check must come before
    // the next line replaces it.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    // The file has no alpha, and libpng fills in 255 when RGBA is asked for. The comparison works
    // only because the input alpha is 255 throughout.
    EXPECT_EQ(back, rgba);
    std::filesystem::remove(path);
}

TEST(PngWriter, RgbRowsReadBackUnchanged) {
    const auto path = std::filesystem::temp_directory_path() / "orv_image_out_rgb_test.png";
    // A row is 15 bytes, not a multiple of four, so any row padding added by the writer would
    // shift the later rows and break the comparison.
    std::vector<uint8_t> rgb(5 * 3 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13 + 1);
    ASSERT_EQ(writeRgbPng(path.string().c_str(), rgb.data(), 5, 3), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.string().c_str()));
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgb);
    std::filesystem::remove(path);
}

TEST(PngWriter, RefusesBadArgumentsAndUnwritablePaths) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // The test never creates this directory, so opening a file in it must fail.
    const auto dir = std::filesystem::temp_directory_path() / "orv_image_out_no_such_dir";
    const std::string missing = (dir / "x.png").string();
    EXPECT_EQ(writePng(missing.c_str(), pixel, 1, 1), -1);
    EXPECT_EQ(writeFramePng(missing.c_str(), pixel, 1, 1), -1);
    EXPECT_EQ(writeRgbPng(missing.c_str(), pixel, 1, 1), -1);
    // Neither a partial file beside the target nor the directory itself may appear as a side
    // effect of the failed writes.
    EXPECT_FALSE(std::filesystem::exists(missing + ".part"));
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_EQ(writePng(nullptr, pixel, 1, 1), -1);
    EXPECT_EQ(writePng("x.png", nullptr, 1, 1), -1);
    EXPECT_EQ(writePng("x.png", pixel, 0, 1), -1);
    // The path is relative, so this looks in the working directory, where the three refused calls
    // above must have created nothing.
    EXPECT_FALSE(std::filesystem::exists("x.png"));
}

}  // namespace
}  // namespace orv
