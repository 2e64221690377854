// JPEG reader: decoding baseline and progressive pictures from the archive,
// the message for an absent name, failures inside libjpeg, and pictures cut
// short or damaged.
#include "image/jpeg_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/image_fixtures.h"
#include "image/missing_pictures.h"
#include "platform/fake_platform.h"

namespace orv {
namespace {

using test::Bytes;

class JpegReader : public ::testing::Test {
protected:
    void SetUp() override {
        setPlatform(&platform_);
        resetMissingPictureReport();
    }
    void TearDown() override {
        resetMissingPictureReport();
        setPlatform(nullptr);
    }

    static Bytes pixelsOf(const Image& image) {
        if (!image.pixels) return {};
        return Bytes(image.pixels.get(), image.pixels.get() + size_t(image.width) * image.height * 4);
    }

    FakePlatform platform_;
};

TEST_F(JpegReader, BaselineAndProgressiveDecodeToTheSamePixels) {
    const test::RgbPicture picture = test::makePattern(96, 64);
    const Bytes baseline = test::encodeJpeg(picture, false);
    const Bytes progressive = test::encodeJpeg(picture, true);
    ASSERT_NE(baseline, progressive);
    test::MountedArchive archive({{"base.jpg", baseline}, {"prog.jpg", progressive}});

    Image base, prog;
    readJpeg("base.jpg", &base);
    readJpeg("prog.jpg", &prog);
    ASSERT_NE(base.pixels, nullptr);
    ASSERT_NE(prog.pixels, nullptr);
    EXPECT_EQ(base.width, 96);
    EXPECT_EQ(base.height, 64);
    EXPECT_EQ(base.bitsPerPixel, 32);
    EXPECT_EQ(base.bytesPerPixel, 4);
    EXPECT_EQ(prog.width, 96);
    EXPECT_EQ(prog.height, 64);
    const Bytes basePixels = pixelsOf(base);
    EXPECT_EQ(basePixels, pixelsOf(prog));

    // Same pixels as libjpeg decoding the stream from memory, in blue,
    // green, red, 0 order: every fourth byte is 0.
    int w = 0, h = 0;
    EXPECT_EQ(basePixels, test::decodeJpegFromMemory(baseline.data(), baseline.size(), &w, &h));
    for (size_t i = 3; i < basePixels.size(); i += 4) ASSERT_EQ(basePixels[i], 0) << i;
    // The pattern's red ramp runs left to right: channel order is right.
    EXPECT_LT(basePixels[2], 16);                        // red, top left
    EXPECT_GT(basePixels[(96 - 1) * 4 + 2], 240);         // red, top right
    EXPECT_TRUE(platform_.messageBoxes.empty());
}

TEST_F(JpegReader, SmallSolidPictures) {
    test::MountedArchive archive(
        {{"blankwhite.jpg", test::encodeJpeg(test::makeSolid(8, 8, 255, 255, 255), false)},
         {"blankblack.jpg", test::encodeJpeg(test::makeSolid(8, 8, 0, 0, 0), false)}});
    struct {
        const char* name;
        uint8_t value;
    } cases[] = {{"blankwhite.jpg", 255}, {"blankblack.jpg", 0}};
    for (const auto& c : cases) {
        Image image;
        readJpeg(c.name, &image);
        const Bytes pixels = pixelsOf(image);
        ASSERT_EQ(pixels.size(), 256u) << c.name;
        EXPECT_EQ(image.width, 8);
        EXPECT_EQ(image.height, 8);
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_NEAR(pixels[i], i % 4 == 3 ? 0 : c.value, 1) << c.name << " byte " << i;
        }
    }
}

TEST_F(JpegReader, AbsentNameShowsPictureNotFound) {
    test::MountedArchive archive({{"there.jpg", test::encodeJpeg(test::makeSolid(8, 8, 1, 2, 3), false)}});
    Image image;
    image.width = 77;  // stale content is replaced
    readJpeg("missing.jpg", &image);
    EXPECT_EQ(image.pixels, nullptr);
    ASSERT_EQ(platform_.messageBoxes.size(), 1u);
    EXPECT_EQ(platform_.messageBoxes[0].text, "missing.jpg");
    EXPECT_EQ(platform_.messageBoxes[0].caption, "Picture not found:");
    EXPECT_EQ(platform_.messageBoxes[0].type, MB_OK);
}

// A damaged scene may name thousands of absent pictures: the first few get
// a box each, with control bytes in the name escaped; the rest are counted
// and reported in one line when the report ends.
TEST_F(JpegReader, ManyAbsentNamesShowAFewBoxesAndCountTheRest) {
    test::MountedArchive archive({{"there.jpg", test::encodeJpeg(test::makeSolid(8, 8, 1, 2, 3), false)}});
    Image image;
    readJpeg("bad\x1b[2Jname\n.jpg", &image);
    for (int i = 0; i < 1000; ++i) readJpeg(("missing" + std::to_string(i) + ".jpg").c_str(), &image);
    ASSERT_EQ(platform_.messageBoxes.size(), size_t(kShownMissingPictures));
    EXPECT_EQ(platform_.messageBoxes[0].text, "bad\\x1B[2Jname\\x0A.jpg");
    EXPECT_EQ(platform_.messageBoxes[4].text, "missing3.jpg");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(endMissingPictureReport(), 1001 - kShownMissingPictures);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvantika: 996 more pictures not found (not shown)\n");
    // The next report starts afresh.
    readJpeg("again.jpg", &image);
    EXPECT_EQ(platform_.messageBoxes.size(), size_t(kShownMissingPictures) + 1);
    EXPECT_EQ(endMissingPictureReport(), 0);
}

TEST_F(JpegReader, UndecodableEntriesFailInsideLibjpegWithoutTheMessageBox) {
    const Bytes pcx = test::makePcx({}, {0xC1, 0}, {});
    Bytes notJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00};  // start marker, then a broken SOF
    Bytes valid = test::encodeJpeg(test::makePattern(16, 16), false);
    Bytes headerOnly(valid.begin(), valid.begin() + 20);
    test::MountedArchive archive({{"font.pcx", pcx, true},
                                  {"packed.jpg", valid, true},
                                  {"broken.jpg", notJpeg},
                                  {"header.jpg", headerOnly},
                                  {"empty.jpg", {}}});
    for (const char* name : {"font.pcx", "packed.jpg", "broken.jpg", "header.jpg", "empty.jpg"}) {
        Image image;
        ::testing::internal::CaptureStderr();
        readJpeg(name, &image);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(image.pixels, nullptr) << name;
        // A file that is no JPEG at all (the PCX fallback's case) is quiet;
        // a damaged JPEG says so, under its name.
        if (std::string(name) == "font.pcx") {
            EXPECT_EQ(said, "");
        } else if (std::string(name) != "packed.jpg") {
            EXPECT_EQ(said.rfind(std::string(name) + ": ", 0), 0u) << said;
        }
    }
    EXPECT_TRUE(platform_.messageBoxes.empty());
}

// Patches the first SOF's height and width fields.
Bytes withSize(Bytes jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no SOF marker";
    return jpeg;
}

TEST_F(JpegReader, RefusesPicturesLargerThanTheLimitBeforeAllocating) {
    const Bytes small = test::encodeJpeg(test::makeSolid(8, 8, 9, 9, 9), false);
    test::MountedArchive archive({{"wide.jpg", withSize(small, 8193, 8)},
                                  {"tall.jpg", withSize(small, 8, 60000)},
                                  {"claims.jpg", withSize(small, 16384, 16384)},
                                  {"huge.jpg", withSize(small, 65500, 65500)}});
    for (const char* name : {"wide.jpg", "tall.jpg", "claims.jpg", "huge.jpg"}) {
        Image image;
        readJpeg(name, &image);
        EXPECT_EQ(image.pixels, nullptr) << name;
    }
}

// A cut halfway through the entropy data of the middle scan (a cut inside a
// table segment would be a header error, not a short picture).
size_t middleOfScanData(const Bytes& jpeg) {
    std::vector<size_t> scans;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scans.push_back(i);
    }
    if (scans.empty()) return jpeg.size() / 2;
    const size_t start = scans[scans.size() / 2];
    size_t end = start + 2;
    while (end + 1 < jpeg.size() &&
           !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0)) {
        ++end;
    }
    return start + (end - start) / 2;
}

// A picture cut short ends at its own stored length: libjpeg warns and fills
// in the rest itself, exactly as when it decodes the cut bytes from memory,
// even though the rest of the stream follows in the next stored file.
TEST_F(JpegReader, TruncatedPictureStopsAtItsOwnEnd) {
    for (bool progressive : {false, true}) {
        const Bytes full = test::encodeJpeg(test::makePattern(64, 64, 3), progressive);
        const size_t cut = middleOfScanData(full);
        const Bytes head(full.begin(), full.begin() + long(cut));
        const Bytes tail(full.begin() + long(cut), full.end());
        test::MountedArchive archive({{"cut.jpg", head}, {"tail.bin", tail}});

        Image image;
        readJpeg("cut.jpg", &image);
        ASSERT_NE(image.pixels, nullptr) << progressive;
        int w = 0, h = 0;
        const Bytes expected = test::decodeJpegFromMemory(head.data(), head.size(), &w, &h);
        const Bytes whole = test::decodeJpegFromMemory(full.data(), full.size(), &w, &h);
        EXPECT_EQ(pixelsOf(image), expected) << progressive;
        EXPECT_NE(pixelsOf(image), whole) << progressive;
    }
}

// A fatal error after the rows (a second frame header behind the scan) keeps
// the rows already written.
TEST_F(JpegReader, FatalErrorAfterTheRowsKeepsThePixels) {
    const Bytes good = test::encodeJpeg(test::makePattern(32, 16), false);
    Bytes bad(good.begin(), good.end() - 2);  // without EOI
    // A second SOF0 for a 1 x 1 grey picture, then EOI.
    const Bytes sof = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00};
    bad.insert(bad.end(), sof.begin(), sof.end());
    bad.insert(bad.end(), {0xFF, 0xD9});
    test::MountedArchive archive({{"twice.jpg", bad}});

    Image image;
    readJpeg("twice.jpg", &image);
    ASSERT_NE(image.pixels, nullptr);
    int w = 0, h = 0;
    EXPECT_EQ(pixelsOf(image), test::decodeJpegFromMemory(good.data(), good.size(), &w, &h));
}

TEST_F(JpegReader, NoStorageIsLikeAnAbsentName) {
    setProcessStorage(nullptr);
    Image image;
    readJpeg("any.jpg", &image);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(platform_.messageBoxes.size(), 1u);
}

}  // namespace
}  // namespace orv
