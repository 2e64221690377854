// Checks of the generated sound effects "kimble.wav" and "speech.wav": a
// plain 16-bit PCM WAV header that agrees with the data, a length fit for
// the cue, headroom, sound that starts at once but fades in (no click when
// triggered), a clean ending, and a voice that keeps the band its
// consonants live in.
#include "sound_reading.h"
#include "track_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orv::audiogen;

PcmSound readEffect(const char* name) {
    const char* binary = std::getenv("ORV_BINARY_DIR");
    return parseWav16(readFileBytes((fs::path(binary ? binary : ".") / "content" / name).string()));
}

struct EffectCase {
    const char* name;
    double minSeconds, maxSeconds;
};

class SoundEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(SoundEffect, IsPlainPcmOfTheRightLengthWithHeadroomAndCleanEnds) {
    const EffectCase& c = GetParam();
    const PcmSound w = readEffect(c.name);
    ASSERT_TRUE(w.error.empty()) << c.name << ": " << w.error;
    ASSERT_GE(w.channels, 1);
    ASSERT_LE(w.channels, 2);
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;
    const EffectFigures f = effectFigures(w);
    EXPECT_GE(f.seconds, c.minSeconds);
    EXPECT_LE(f.seconds, c.maxSeconds);
    EXPECT_LT(f.peak, 0.99) << "clips";
    EXPECT_GT(f.peak, 0.25) << "too quiet to be heard in the mix";
    // Fades in over at least a millisecond: no step when the cue fires.
    EXPECT_LE(f.attackRatio, 1.0) << "starts with a step";
    EXPECT_LT(f.firstSample, 0.01);

    auto peakOf = [&](size_t from, size_t to) {
        float p = 0.0f;
        for (size_t i = from; i < std::min(to, w.mono.size()); ++i) {
            p = std::max(p, std::fabs(w.mono[i]));
        }
        return p;
    };
    const size_t frames = w.mono.size();
    // Sound within the first 50 ms: the cue fires on its frame, so a silent
    // lead-in would make it late.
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

// The treated voice is deeper, doubled and in a hall, but keeps at least
// the share of 1-4 kHz that the untreated voice has (about 15 %): that band
// carries the consonants that tell similar sentences apart.
TEST(SpeechEffect, KeepsTheConsonantBand) {
    const PcmSound w = readEffect("speech.wav");
    ASSERT_TRUE(w.error.empty()) << w.error;
    EXPECT_GE(effectFigures(w).share1To4k, 0.15);
}

// A 16-bit PCM WAV of `frames` silent stereo frames at 44100 Hz, to be
// spoiled by the cases below.
std::vector<std::uint8_t> smallWav(std::uint32_t frames) {
    std::vector<std::uint8_t> b;
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i]));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); };
    text("RIFF"), u32(36 + frames * 4), text("WAVE");
    text("fmt "), u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
    text("data"), u32(frames * 4);
    b.resize(b.size() + frames * 4, 0);
    return b;
}

void put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The reader checks every field it relies on against the bytes present:
// a spoiled file gives an error, never a read past the end or a rate that
// overflowed on the way.
TEST(WavReading, RejectsFilesThatDisagreeWithThemselves) {
    const PcmSound good = parseWav16(smallWav(3));
    ASSERT_TRUE(good.error.empty()) << good.error;
    EXPECT_EQ(good.rate, 44100);
    EXPECT_EQ(good.channels, 2);
    EXPECT_EQ(good.mono.size(), 3u);

    struct Spoil {
        const char* what;
        void (*apply)(std::vector<std::uint8_t>&);
    };
    const Spoil cases[] = {
        {"cut inside the header", [](std::vector<std::uint8_t>& b) { b.resize(10); }},
        {"not RIFF", [](std::vector<std::uint8_t>& b) { b[0] = 'X'; }},
        {"RIFF size wrong", [](std::vector<std::uint8_t>& b) { put32(b, 4, 1000); }},
        {"data chunk past the end",
         [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 2), put32(b, 4, uint32_t(b.size() - 8)); }},
        {"not 16-bit", [](std::vector<std::uint8_t>& b) { b[34] = 8; }},
        {"rate 0 with byte rate 0", [](std::vector<std::uint8_t>& b) { put32(b, 24, 0), put32(b, 28, 0); }},
        // 2^30 Hz stereo: rate x 4 wraps to 0 in 32 bits.
        {"wrapping byte rate", [](std::vector<std::uint8_t>& b) { put32(b, 24, 1u << 30), put32(b, 28, 0); }},
        {"odd frame", [](std::vector<std::uint8_t>& b) { put32(b, 40, 5); }},
        {"no data chunk", [](std::vector<std::uint8_t>& b) { b[36] = 'x'; }},
    };
    for (const Spoil& c : cases) {
        std::vector<std::uint8_t> b = smallWav(3);
        c.apply(b);
        EXPECT_FALSE(parseWav16(b).error.empty()) << c.what;
    }
}

} // namespace
