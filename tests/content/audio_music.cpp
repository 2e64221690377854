// Checks of the generated "music.mp3": the format the player expects, its
// length, headroom, an audible arc that ends in silence, and that every cut
// and white flash of the picture lands on an onset in the decoded audio (the
// player's clock is the decoded position, so the decoded timing is what
// counts).
#include "../../tools/audiogen/music_plan.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orv::audiogen;

fs::path contentFile(const char* name) {
    const char* binary = std::getenv("ORV_BINARY_DIR");
    return fs::path(binary ? binary : ".") / "content" / name;
}

std::vector<unsigned char> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DecodedMusic {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    mpg123_frameinfo info{};
    std::vector<float> mono; // (left + right) / 2
    float peak = 0.0f;       // over both channels, unclipped float output
};

DecodedMusic decode(const std::vector<unsigned char>& mp3) {
    DecodedMusic d;
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (h == nullptr) {
        return d;
    }
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, mp3.data(), mp3.size()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        for (;;) {
            size_t got = 0;
            const int r = mpg123_read(h, buffer.data(), buffer.size(), &got);
            if (r == MPG123_NEW_FORMAT) {
                int encoding = 0;
                mpg123_getformat(h, &d.rate, &d.channels, &encoding);
                continue;
            }
            const float* f = reinterpret_cast<const float*>(buffer.data());
            const size_t n = got / sizeof(float);
            for (size_t i = 0; d.channels > 0 && i + size_t(d.channels) <= n; i += size_t(d.channels)) {
                float sum = 0.0f;
                for (int c = 0; c < d.channels; ++c) {
                    sum += f[i + size_t(c)];
                    d.peak = std::max(d.peak, std::fabs(f[i + size_t(c)]));
                }
                d.mono.push_back(sum / float(d.channels));
            }
            if (r != MPG123_OK) {
                break; // MPG123_NEED_MORE: the whole file was fed, so this is the end
            }
        }
        d.ok = mpg123_info(h, &d.info) == MPG123_OK && !d.mono.empty();
    }
    mpg123_delete(h);
    return d;
}

class MusicTrack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<unsigned char> mp3 = readAll(contentFile("music.mp3"));
        fileBytes_ = mp3.size();
        music_ = new DecodedMusic(decode(mp3));
        // Prefix sums of the squared signal give any window's energy at once.
        energy_ = new std::vector<double>(music_->mono.size() + 1, 0.0);
        for (size_t i = 0; i < music_->mono.size(); ++i) {
            (*energy_)[i + 1] = (*energy_)[i] + double(music_->mono[i]) * music_->mono[i];
        }
    }
    static void TearDownTestSuite() {
        delete music_;
        delete energy_;
    }
    void SetUp() override {
        ASSERT_TRUE(music_->ok) << "cannot decode " << contentFile("music.mp3")
                                << " (is the content built?)";
    }

    // Mean square over [from, to) in frames; frames outside the file are silence.
    static double meanSquare(long from, long to) {
        const long n = long(music_->mono.size());
        const long a = std::clamp(from, 0L, n), b = std::clamp(to, 0L, n);
        return to > from ? ((*energy_)[size_t(b)] - (*energy_)[size_t(a)]) / double(to - from) : 0.0;
    }
    static double rmsDb(double fromSeconds, double toSeconds) {
        const double ms = meanSquare(long(fromSeconds * kSampleRate), long(toSeconds * kSampleRate));
        return 10.0 * std::log10(ms + 1e-20);
    }

    static inline DecodedMusic* music_ = nullptr;
    static inline std::vector<double>* energy_ = nullptr;
    static inline size_t fileBytes_ = 0;
};

TEST_F(MusicTrack, IsConstantBitrateMpeg1Layer3LongEnoughWithHeadroom) {
    EXPECT_EQ(music_->info.version, MPG123_1_0);
    EXPECT_EQ(music_->info.layer, 3);
    EXPECT_EQ(music_->info.rate, 44100);
    EXPECT_EQ(music_->info.vbr, MPG123_CBR);
    EXPECT_EQ(music_->info.bitrate, 96);
    EXPECT_EQ(music_->rate, 44100);
    EXPECT_EQ(music_->channels, 2);
    const double seconds = double(music_->mono.size()) / kSampleRate;
    EXPECT_GE(seconds, kMusicEndMs / 1000.0);
    EXPECT_NEAR(seconds, kMusicLengthMs / 1000.0, 0.03);
    // 96 kbit/s for 197 s, give or take the tag frame.
    EXPECT_NEAR(double(fileBytes_), 96000.0 / 8.0 * seconds, 2000.0);
    EXPECT_LT(music_->peak, 0.99f) << "the decoded music reaches full scale";
}

// Energy flux: the ratio of the energy in the 10 ms after a frame to the
// 10 ms before it. A cut must put the strongest rise of its neighbourhood
// within 10 ms of its time, and a clear one.
TEST_F(MusicTrack, EveryCutAndFlashIsAnOnsetOnTime) {
    const long window = kSampleRate / 100;     // 10 ms
    const long search = 4 * kSampleRate / 100; // ± 40 ms
    for (const MusicAccent& accent : kMusicAccents) {
        const long at = std::lround(accent.timeMs / 1000.0 * kSampleRate);
        long best = at;
        double bestRatio = 0.0;
        for (long n = at - search; n <= at + search; n += 8) {
            const double ratio = (meanSquare(n, n + window) + 1e-12) / (meanSquare(n - window, n) + 1e-12);
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = n;
            }
        }
        const double offsetMs = (best - at) * 1000.0 / kSampleRate;
        EXPECT_LE(std::fabs(offsetMs), 10.0) << "accent at " << accent.timeMs << " ms";
        EXPECT_GE(10.0 * std::log10(bestRatio), 6.0) << "weak onset at " << accent.timeMs << " ms";
    }
}

TEST_F(MusicTrack, SectionsAreAudibleWithAnArcAndTheEndIsSilent) {
    double opening = 0.0, driving = 0.0;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const double from = kMusicSections[s].startMs / 1000.0;
        const double to = s + 1 < kMusicSectionCount ? kMusicSections[s + 1].startMs / 1000.0
                                                     : kMusicEndMs / 1000.0;
        const double level = rmsDb(from, to);
        EXPECT_GT(level, -30.0) << "section " << s << " (" << kMusicSections[s].scene << ") is too quiet";
        if (s == 0) opening = level;
        if (kMusicSections[s].mood == Mood::CarDrive) driving = std::max(driving == 0.0 ? -1e9 : driving, level);
    }
    EXPECT_LT(opening + 3.0, driving) << "the calm opening should sit well below the car chase";
    // Faded out by the end of the timeline; the rest of the file is silence.
    EXPECT_LT(rmsDb(kMusicEndMs / 1000.0, kMusicLengthMs / 1000.0), -70.0);
}

// The plan must agree with the demo's timeline: parts of these lengths in
// frames of 40 ms, and white flashes beginning on these frames.
TEST(MusicPlan, FollowsTheTimelineAndTheFlashes) {
    static constexpr int kPartFrames[16] = {650, 590, 360, 364, 84, 98, 187, 182,
                                            187, 554, 184, 185, 184, 191, 557, 353};
    static constexpr int kFlashFrames[] = {1958, 1964, 2028, 2146, 2333, 3206, 3440, 3625, 4000, 4527};
    ASSERT_EQ(kMusicSectionCount, 16);
    int frame = 0;
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(kMusicSections[s].startMs, frame * 40) << "section " << s;
        // Beats stay near 150 BPM everywhere.
        const double beat = double(s + 1 < 16 ? kPartFrames[s] * 40 : kMusicEndMs - frame * 40) /
                            kMusicSections[s].beats;
        EXPECT_NEAR(beat, 400.0, s + 1 < 16 ? 25.0 : 200.0) << "section " << s;
        frame += kPartFrames[s];
    }
    EXPECT_EQ(frame * 40, kMusicEndMs);
    auto hasAccent = [](int ms) {
        return std::any_of(std::begin(kMusicAccents), std::end(kMusicAccents),
                           [ms](const MusicAccent& a) { return a.timeMs == ms; });
    };
    for (int s = 0; s < 16; ++s) {
        EXPECT_TRUE(hasAccent(kMusicSections[s].startMs)) << "section " << s;
    }
    for (int f : kFlashFrames) {
        EXPECT_TRUE(hasAccent(f * 40)) << "flash frame " << f;
    }
}

} // namespace
