// The soundtrack made from a small archive of our own, decoded by the FFmpeg
// back end: music with a tone onset at 500 ms into every second (so its
// position can be heard), and two cue samples of distinct pitch. Onsets must
// land within 1 ms of where the live run would start them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/timeline.h"
#include "record/capture_clock.h"
#include "record/ffmpeg/ffmpeg_media.h"
#include "record/soundtrack.h"
#include "sound/sound_cues.h"
#include "sound_fixtures.h"

namespace orv {
namespace {

constexpr int kMs = 441;  // samples per 10 ms
constexpr double kKimbleHz = 1000.0;
constexpr double kSpeechHz = 2500.0;

std::vector<uint8_t> toneWav(double hz) {
    std::vector<int16_t> samples(22050 / 20);  // 50 ms at 22050 Hz
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 22050));
    return test::makeWav(samples, 22050);
}

class SoundtrackArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        archive = new test::TestArchive({{"music.mp3", test::makeSegmentMp3(20)},
                                         {"kimble.wav", toneWav(kKimbleHz)},
                                         {"speech.wav", toneWav(kSpeechHz)}});
    }
    static void TearDownTestSuite() {
        delete archive;
        archive = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(archive->mounted()); }

    // The first sample at or after `from` (stereo frames) whose left value
    // passes the threshold; -1 if none in `frames`.
    static int64_t onsetIn(const std::vector<int16_t>& pcm, int64_t from, int64_t frames) {
        for (int64_t i = from; i < from + frames && 2 * i < static_cast<int64_t>(pcm.size()); ++i)
            if (std::abs(pcm[static_cast<size_t>(2 * i)]) > 2000) return i;
        return -1;
    }
    // Zero crossings in the 10 ms after `at`: 20 for 1000 Hz, 50 for 2500 Hz.
    static int crossings(const std::vector<int16_t>& pcm, int64_t at) {
        int n = 0;
        for (int64_t i = at + 1; i < at + kMs; ++i)
            n += (pcm[static_cast<size_t>(2 * i)] >= 0) != (pcm[static_cast<size_t>(2 * i - 2)] >= 0);
        return n;
    }

    static test::TestArchive* archive;
};

test::TestArchive* SoundtrackArchive::archive = nullptr;

TEST_F(SoundtrackArchive, MusicStartsAtTheFirstCapturedFrame) {
    Soundtrack track;
    const char* error = nullptr;
    ASSERT_EQ(track.load(*ffmpegMediaBackend(), &error), 0) << error;
    // Gapless: exactly the 20 s that were encoded, encoder delay removed.
    EXPECT_EQ(track.musicFrames(), 20 * 44100);
    // A capture of frames 100.. (4000 ms) hears the 4.5 s tone 500 ms in.
    std::vector<int16_t> out(2 * 100 * kMs);
    track.render(4000 * kMs / 10, 100 * kMs, out.data());
    EXPECT_NEAR(onsetIn(out, 0, 100 * kMs), 500 * kMs / 10, kMs / 10);
    // Every second's tone lies where it was encoded.
    for (int second : {0, 7, 19}) {
        track.render(static_cast<int64_t>(second) * 44100, 100 * kMs, out.data());
        EXPECT_NEAR(onsetIn(out, 0, 100 * kMs), 500 * kMs / 10, kMs / 10) << "second " << second;
    }
}

TEST_F(SoundtrackArchive, CueOnsetsForAFullRunAndForAStartPartThatSuppressesThem) {
    struct Expected {
        int32_t frame;
        double hz;
    };
    struct Case {
        int startPart;
        std::vector<Expected> cues;
    };
    const Case cases[] = {
        {0, {{224, kKimbleHz}, {373, kKimbleHz}, {2925, kSpeechHz}}},
        {3, {{2925, kSpeechHz}}},  // the two dome pops belong to full runs only
        {12, {}},
    };
    // Decoded once; each case schedules its own run.
    Soundtrack track;
    ASSERT_EQ(track.load(*ffmpegMediaBackend(), nullptr), 0);
    for (const Case& c : cases) {
        CaptureClock clock;
        clock.runStartMs = c.startPart == 0 ? 0 : c.startPart == 3 ? 64000 : 145000;
        track.schedule(clock, c.startPart, kDemoFrameCount);
        ASSERT_EQ(track.onsets().size(), c.cues.size()) << "start part " << c.startPart;
        std::vector<int16_t> out(2 * 20 * kMs);
        for (const Expected& cue : c.cues) {
            // 100 ms before the frame to 100 ms after: the music is silent there.
            const int64_t at = static_cast<int64_t>(cue.frame) * 40 * kMs / 10;
            track.render(at - 10 * kMs, 20 * kMs, out.data());
            const int64_t onset = onsetIn(out, 0, 20 * kMs);
            EXPECT_NEAR(onset, 10 * kMs, kMs / 10) << "frame " << cue.frame;
            if (onset >= 0) {
                EXPECT_NEAR(crossings(out, onset), cue.hz / 50, 2) << "frame " << cue.frame;
            }
        }
        if (c.startPart == 3) {
            // Where the pops would be, only the music's silence.
            track.render(224 * 40 * kMs / 10 - 10 * kMs, 20 * kMs, out.data());
            EXPECT_EQ(onsetIn(out, 0, 20 * kMs), -1);
        }
    }
}

TEST_F(SoundtrackArchive, UndecodableMusicIsReported) {
    const std::string junk = "not audio at all, though it is called music.mp3";
    test::TestArchive broken({{"music.mp3", std::vector<uint8_t>(junk.begin(), junk.end())}});
    ASSERT_TRUE(broken.mounted());
    Soundtrack track;
    const char* error = nullptr;
    EXPECT_EQ(track.load(*ffmpegMediaBackend(), &error), -1);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("music.mp3"), std::string::npos);
}

}  // namespace
}  // namespace orv
