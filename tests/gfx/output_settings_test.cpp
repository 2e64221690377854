// The choice of the target the picture is drawn at, and the size a user
// may ask for.
#include "gfx/output_settings.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// In the settings, width and height 0 mean no size was asked for, and samples -1 leaves the count
// to chooseTarget.
TEST(OutputSettings, TargetChoiceTable) {
    struct Row {
        const char* what;
        uint32_t width, height;
        int32_t samples;
        bool native;
        int drawableW, drawableH;
        bool software;
        int32_t maxSamples;
        uint32_t maxSize;
        TargetChoice expected;
    };
    // With no size asked, the target is the largest 4:3 area of the drawable: 1080 * 4 / 3 = 1440
    // wide on 1920x1080, 1000 * 3 / 4 = 750 high on 1000x1500. The software rasteriser drops to
    // 640x480 without samples unless native, a size or samples are asked for. Sample counts are
    // capped by the offer (16 becomes 4) and rounded down to a power of two (3 becomes 2).
    const Row rows[] = {
        {"wide screen: the 4:3 picture on it", 0, 0, -1, false, 1920, 1080, false, 8, 16384, {1440, 1080, 4}},
        {"4:3 window 1:1", 0, 0, -1, false, 800, 600, false, 8, 16384, {800, 600, 4}},
        {"tall window", 0, 0, -1, false, 1000, 1500, false, 8, 16384, {1000, 750, 4}},
        {"no multisampling offered", 0, 0, -1, false, 1920, 1080, false, 0, 16384, {1440, 1080, 0}},
        {"software rasteriser", 0, 0, -1, false, 1920, 1080, true, 8, 16384, {640, 480, 0}},
        {"software, native asked", 0, 0, -1, true, 1920, 1080, true, 8, 16384, {1440, 1080, 0}},
        {"software, size asked", 1280, 960, -1, false, 640, 480, true, 8, 16384, {1280, 960, 0}},
        {"size and samples asked", 1280, 960, 4, false, 640, 480, true, 8, 16384, {1280, 960, 4}},
        {"samples above the offer", 0, 0, 16, false, 640, 480, false, 4, 16384, {640, 480, 4}},
        {"samples to a power of two", 0, 0, 3, false, 640, 480, false, 8, 16384, {640, 480, 2}},
        {"one sample is none", 0, 0, 1, false, 640, 480, false, 8, 16384, {640, 480, 0}},
        {"past the largest target", 4096, 3072, 0, false, 640, 480, false, 8, 2048, {2048, 1536, 0}},
        {"no drawable yet", 0, 0, 0, false, 0, 0, false, 8, 16384, {640, 480, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        OutputSettings settings;
        settings.width = r.width;
        settings.height = r.height;
        settings.samples = r.samples;
        settings.nativeOnSoftware = r.native;
        const TargetChoice got =
            chooseTarget(settings, r.drawableW, r.drawableH, r.software, r.maxSamples, r.maxSize);
        EXPECT_EQ(got.width, r.expected.width);
        EXPECT_EQ(got.height, r.expected.height);
        EXPECT_EQ(got.samples, r.expected.samples);
    }
}

TEST(OutputSettings, SizeText) {
    // Starting from 1 shows that "native" really writes the zeros.
    uint32_t w = 1, h = 1;
    EXPECT_TRUE(parseOutputSize("1280x960", &w, &h));
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 960u);
    EXPECT_TRUE(parseOutputSize("native", &w, &h));
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    // 80x60 and 8192x6144 are exact 4:3 and fail on size alone. 164x123 and 1004x753 are 4:3 as
    // well, but their heights are odd. The long number does not fit in 32 bits, and "640X480 "
    // fails on its trailing space.
    for (const char* bad : {"", "1280", "1280x", "x960", "1280x961", "1920x1080", "1280x960x",
                            "-640x-480", "80x60", "8192x6144", "99999999999x3", "640X480 ",
                            "164x123", "1004x753"}) {  // odd sides no video encoder takes
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseOutputSize(bad, &w, &h));
    }
    // The separator may be either case. 168x126 is accepted close to the refused 164x123 because
    // it is 4:3 with both sides even.
    EXPECT_TRUE(parseOutputSize("640X480", &w, &h));
    EXPECT_TRUE(parseOutputSize("168x126", &w, &h));
}

}  // namespace
}  // namespace orv
