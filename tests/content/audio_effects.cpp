// Checks of the generated sound effects "kimble.wav" and "speech.wav": a
// plain 16-bit PCM WAV header that agrees with the data, a length fit for
// the cue, headroom, sound that starts at once, and a clean ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> readContent(const char* name) {
    const char* binary = std::getenv("ORV_BINARY_DIR");
    std::ifstream in(fs::path(binary ? binary : ".") / "content" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<unsigned char>& b, size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

struct Wav {
    std::string error; // empty when the header is sound
    int channels = 0;
    int rate = 0;
    std::vector<float> samples; // interleaved, in [-1, 1)
};

// Walks the RIFF chunks; every size is checked against the bytes present.
Wav parseWav(const std::vector<unsigned char>& b) {
    Wav w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.error = "not a RIFF WAVE file";
        return w;
    }
    if (le32(b, 4) != b.size() - 8) {
        w.error = "RIFF size disagrees with the file size";
        return w;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const std::uint32_t size = le32(b, at + 4);
        if (size > b.size() - at - 8) {
            w.error = "chunk '" + id + "' runs past the end";
            return w;
        }
        if (id == "fmt ") {
            if (size < 16 || le16(b, at + 8) != 1 || le16(b, at + 22) != 16) {
                w.error = "not 16-bit PCM";
                return w;
            }
            w.channels = le16(b, at + 10);
            w.rate = int(le32(b, at + 12));
            if (le32(b, at + 16) != std::uint32_t(w.rate * w.channels * 2) ||
                le16(b, at + 20) != w.channels * 2) {
                w.error = "byte rate or block align disagree with the format";
                return w;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || w.channels == 0 || size % std::uint32_t(2 * w.channels) != 0) {
                w.error = "data before the format, or not whole frames";
                return w;
            }
            for (size_t i = 0; i < size; i += 2) {
                w.samples.push_back(std::int16_t(le16(b, at + 8 + i)) / 32768.0f);
            }
            return w;
        }
        at += 8 + size + (size & 1);
    }
    w.error = "no data chunk";
    return w;
}

struct EffectCase {
    const char* name;
    double minSeconds, maxSeconds;
};

class SoundEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(SoundEffect, IsPlainPcmOfTheRightLengthWithHeadroomAndCleanEnds) {
    const EffectCase& c = GetParam();
    const std::vector<unsigned char> bytes = readContent(c.name);
    ASSERT_FALSE(bytes.empty()) << c.name << " missing (is the content built?)";
    const Wav w = parseWav(bytes);
    ASSERT_TRUE(w.error.empty()) << c.name << ": " << w.error;
    ASSERT_GE(w.channels, 1);
    ASSERT_LE(w.channels, 2);
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;
    const size_t frames = w.samples.size() / size_t(w.channels);
    const double seconds = double(frames) / w.rate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);

    float peak = 0.0f;
    for (float s : w.samples) {
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_LT(peak, 0.99f) << "clips";
    EXPECT_GT(peak, 0.25f) << "too quiet to be heard in the mix";

    // Sound within the first 50 ms: the cue fires on its frame, so a silent
    // lead-in would make it late.
    auto peakOf = [&](size_t from, size_t to) {
        float p = 0.0f;
        for (size_t i = from * size_t(w.channels); i < std::min(to * size_t(w.channels), w.samples.size()); ++i) {
            p = std::max(p, std::fabs(w.samples[i]));
        }
        return p;
    };
    EXPECT_GT(peakOf(0, size_t(w.rate / 20)), 0.05f) << "starts late";
    // No click at the end: the last 10 ms are near silence.
    EXPECT_LT(peakOf(frames - size_t(w.rate / 100), frames), 0.01f) << "ends abruptly";
}

INSTANTIATE_TEST_SUITE_P(Content, SoundEffect,
                         ::testing::Values(EffectCase{"kimble.wav", 0.3, 0.99},
                                           EffectCase{"speech.wav", 1.0, 6.0}),
                         [](const auto& info) {
                             return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
                         });

} // namespace
