// The pictures in the generated archive: every name the engine asks for is
// there with the codec the archive rules give, decodes with the engine's
// readers to the size the engine expects, and has the look its use needs
// (blanks uniform, flares black at the border, logos not empty).
#include <gtest/gtest.h>

#include <cstring>

#include "image/pcx_reader.h"
#include "pictures_support.h"

namespace orv::test {
namespace {

struct Expected {
    const char* name;
    int width, height;
};

// Overlays, flares, sky boxes and the shared scene texture library.
const Expected kPictures[] = {
    {"demologo.jpg", 512, 512},   {"niiplogo.jpg", 512, 512},   {"blankwhite.jpg", 8, 8},
    {"noise128.jpg", 128, 128},   {"grfilmsm.jpg", 256, 256},   {"blankblack.jpg", 8, 8},
    {"starflaremagenta.jpg", 256, 256}, {"Flarenew.jpg", 256, 256},
    {"skybox2000.jpg", 512, 512}, {"skybox2001.jpg", 512, 512}, {"skybox2002.jpg", 512, 512},
    {"skybox2003.jpg", 512, 512}, {"skybox2004.jpg", 512, 512}, {"skybox2005.jpg", 512, 512},
    {"skybox0000.jpg", 256, 256}, {"skybox0001.jpg", 256, 256}, {"skybox0002.jpg", 256, 256},
    {"skybox0003.jpg", 256, 256}, {"skybox0004.jpg", 256, 256}, {"skybox0005.jpg", 256, 256},
    {"brick.jpg", 256, 256},      {"plaster.jpg", 256, 256},    {"asphalt.jpg", 256, 256},
    {"tiles.jpg", 256, 256},      {"marble.jpg", 256, 256},     {"metal.jpg", 256, 256},
    {"chrome.jpg", 256, 256},     {"chromewarm.jpg", 256, 256}, {"glass.jpg", 256, 256},
    {"wood.jpg", 256, 256},       {"fabric.jpg", 256, 256},     {"felt.jpg", 256, 256},
    {"concrete.jpg", 256, 256},   {"screen.jpg", 256, 256},     {"detail.jpg", 128, 128},
    {"checker.jpg", 256, 256},    {"plastic.jpg", 256, 256},    {"wallpaper.jpg", 256, 256},
    {"carpaint.jpg", 256, 256},
};

// A fatal failure in SetUp keeps the test body from running, so the tests dereference storage_
// without checking it again.
class ContentPictures : public ::testing::Test {
protected:
    void SetUp() override {
        storage_ = contentStorage();
        ASSERT_NE(storage_, nullptr) << "no archive at " << archivePath();
    }
    DataStorage* storage_ = nullptr;
};

// A power of two has a single set bit, so n & (n - 1) clears it to 0: 256 & 255 is 0, but 384 &
// 383 is 256 and fails. The lower bound also rejects 0, which would pass the bit test.
bool isPowerOfTwoSide(int n) { return n >= 8 && n <= 512 && (n & (n - 1)) == 0; }

// True if the JPEG bytes hold a progressive frame header (SOF2).
bool isProgressive(const std::vector<uint8_t>& bytes) {
    // The walk starts at 2 to step over the two-byte start-of-image marker. Writing the bound as i
    // + 1 < size, not i < size - 1, keeps an empty vector from wrapping the unsigned size.
    for (size_t i = 2; i + 1 < bytes.size();) {
        if (bytes[i] != 0xFF) return false;
        const uint8_t marker = bytes[i + 1];
        if (marker == 0xC2) return true;
        // SOF0 and SOF1 are the sequential frame headers, and SOS (0xDA) begins entropy-coded
        // data, which has no segment lengths to hop by, so the walk must end here.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xDA) return false;
        if (i + 3 >= bytes.size()) return false;
        // The big-endian segment length counts its own two bytes but not the marker, hence the
        // extra 2. With length bytes 00 10 at i = 2, the step is 2 + 16 and the next marker is
        // expected at 20.
        i += 2 + ((size_t(bytes[i + 2]) << 8) | bytes[i + 3]);
    }
    return false;
}

TEST_F(ContentPictures, EveryPictureDecodesAtItsSize) {
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.name);
        const StorageEntry* entry = storage_->findEntry(e.name);
        // ASSERT leaves the whole test, so a missing picture ends the loop before entry is
        // dereferenced; the EXPECT checks below let the remaining pictures still be checked.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->codecId, 0u) << "JPEG pictures are stored unpacked";
        const Decoded d = decodeJpeg(e.name);
        ASSERT_FALSE(d.rgb.empty());
        EXPECT_EQ(d.width, e.width);
        EXPECT_EQ(d.height, e.height);
        EXPECT_TRUE(d.padByteAlwaysZero);
    }
}

TEST_F(ContentPictures, CodecsSizesAndFormsFollowTheArchiveRules) {
    // Across everything packed (the scenes' own textures included): JPEG
    // unpacked with power-of-two sides, everything else ZLIB.
    int progressive = 0, baseline = 0, entries = 0;
    // Following next from the first entry also reaches pictures that kPictures does not list, so a
    // newly packed file is held to these rules without a table change.
    for (const StorageEntry* e = storage_->firstEntry(); e; e = e->next.get()) {
        ++entries;
        SCOPED_TRACE(e->name);
        if (!endsWith(e->name, ".jpg")) {
            EXPECT_EQ(e->codecId, 1u);
            continue;
        }
        EXPECT_EQ(e->codecId, 0u);
        uint32_t size = 0;
        const auto bytes = storage_->loadFile(e->name.c_str(), &size);
        ASSERT_NE(bytes, nullptr);
        // size is filled in by loadFile, so this copy has to come after the call. It gives the
        // marker walk a container that knows its own length.
        const std::vector<uint8_t> v(bytes.get(), bytes.get() + size);
        (isProgressive(v) ? progressive : baseline) += 1;
        const Decoded d = decodeJpeg(e->name);
        EXPECT_TRUE(isPowerOfTwoSide(d.width) && isPowerOfTwoSide(d.height)) << d.width << " x " << d.height;
    }
    // The table has 39 rows; the 2 added leave room for font.pcx and rust.pcx, which other tests
    // look up, so at least 41 entries are needed.
    EXPECT_GE(entries, int(std::size(kPictures)) + 2);
    EXPECT_GE(progressive, 3) << "several textures progressive";
    EXPECT_GT(baseline, progressive) << "most baseline";
}

TEST_F(ContentPictures, BlanksAreUniform) {
    const struct {
        const char* name;
        int value;
    } blanks[] = {{"blankwhite.jpg", 255}, {"blankblack.jpg", 0}};
    for (const auto& b : blanks) {
        SCOPED_TRACE(b.name);
        const Decoded d = decodeJpeg(b.name);
        // 8 x 8 pixels of 3 bytes make 192. Without this check an empty decode would pass, because
        // the loop below would have nothing to compare.
        ASSERT_EQ(d.rgb.size(), 8u * 8u * 3u);
        // JPEG is lossy, so a decoded sample may be one step away from the flat colour.
        for (uint8_t v : d.rgb) ASSERT_NEAR(int(v), b.value, 1);
    }
}

TEST_F(ContentPictures, FlaresAreLightOnBlackWithADarkBorder) {
    for (const char* name : {"starflaremagenta.jpg", "Flarenew.jpg"}) {
        SCOPED_TRACE(name);
        const Decoded d = decodeJpeg(name);
        ASSERT_FALSE(d.rgb.empty());
        // Added to the picture: the sprite's square must not show.
        int borderMax = 0;
        // One index walks the top and bottom rows and the left and right columns together, which
        // relies on the flares being square, as their 256 x 256 table rows require.
        for (int i = 0; i < d.width; ++i)
            for (int c = 0; c < 3; ++c)
                borderMax = std::max({borderMax, d.at(i, 0, c), d.at(i, d.height - 1, c), d.at(0, i, c),
                                      d.at(d.width - 1, i, c)});
        EXPECT_LE(borderMax, 6);
        int centreMax = 0;
        // The brightest channel is taken, not the sum, so a strongly tinted flare with one weak
        // channel can still reach 230.
        for (int c = 0; c < 3; ++c) centreMax = std::max(centreMax, d.at(d.width / 2, d.height / 2, c));
        EXPECT_GE(centreMax, 230);
    }
}

TEST_F(ContentPictures, RustIsOnlyAPalettisedPcx) {
    // The lookup must fail for the JPEG name, so a rust.jpg added to the archive breaks this test
    // even if rust.pcx stays.
    EXPECT_EQ(storage_->findEntry("rust.jpg"), nullptr);
    const StorageEntry* entry = storage_->findEntry("rust.pcx");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->codecId, 1u);
    const PcxSize size = readPcxSize("rust.pcx");
    EXPECT_EQ(size.width, 128);
    EXPECT_EQ(size.height, 128);
    EXPECT_NE(readPcxPixels("rust.pcx"), nullptr);
    EXPECT_NE(readPcxPalette("rust.pcx"), nullptr);
}

TEST_F(ContentPictures, LogosHaveBrightLettersOnADarkBackdrop) {
    for (const char* name : {"demologo.jpg", "niiplogo.jpg"}) {
        SCOPED_TRACE(name);
        const Decoded d = decodeJpeg(name);
        ASSERT_FALSE(d.rgb.empty());
        int bright = 0, dark = 0;
        for (size_t i = 0; i < d.rgb.size(); i += 3) {
            // Integer luma with weights 3, 6 and 1 out of 10. Pure green gives 255 * 6 / 10 = 153
            // and counts as bright; pure red gives 76 and counts as neither bright nor dark.
            const int luma = (d.rgb[i] * 3 + d.rgb[i + 1] * 6 + d.rgb[i + 2]) / 10;
            if (luma > 150) ++bright;
            if (luma < 40) ++dark;
        }
        const int total = d.width * d.height;
        // At 512 x 512 the total is 262144, so more than 2621 pixels must be bright and more than
        // 87381 dark.
        EXPECT_GT(bright, total / 100) << "the letters";
        EXPECT_GT(dark, total / 3) << "the backdrop";
    }
}

}  // namespace
}  // namespace orv::test
