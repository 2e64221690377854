// The soundtrack made from a small archive of our own, decoded by the FFmpeg
// back end: music with a tone onset at 500 ms into every second (so its
// position can be heard), and two cue samples of distinct pitch. Onsets must
// land within 1 ms of where the live run would start them, and each sample
// must be as loud as the live mixer plays it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "base/timeline.h"
#include "record/capture_clock.h"
#include "record/ffmpeg/ffmpeg_media.h"
#include "record/soundtrack.h"
#include "sound/mixer/mixer_sound_library.h"
#include "sound/sound_cues.h"
#include "sound/sound_files.h"
#include "sound_fixtures.h"

namespace orv {
namespace {

constexpr int kMs = 441;  // samples per 10 ms
constexpr double kKimbleHz = 1000.0;
constexpr double kSpeechHz = 2500.0;

std::vector<uint8_t> toneWav(double hz) {
    std::vector<int16_t> samples(22050 / 20);  // 50 ms at 22050 Hz
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(12000.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 22050));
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

// Sum of squares of the left and of the right channel.
struct Energy {
    double left = 0, right = 0;
};
Energy energyOf(const std::vector<int16_t>& stereo) {
    Energy e;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        e.left += static_cast<double>(stereo[i]) * stereo[i];
        e.right += static_cast<double>(stereo[i + 1]) * stereo[i + 1];
    }
    return e;
}

// One sample played once, alone, by the live mixer on SDL's disk driver:
// everything it wrote (the sample and silence).
std::vector<int16_t> playedLive(int slot) {
    const std::string recording = test::useDiskOutput("live_level.raw", "5");  // a 23 ms buffer every 5 ms
    std::vector<int16_t> stereo;
    {
        auto library = createMixerSoundLibrary();
        if (!library->FSOUND_Init(44100, 32, 0)) return stereo;
        library->FSOUND_File_SetCallbacks(soundFileOpen, soundFileClose, soundFileRead, soundFileSeek,
                                          soundFileTell);
        SoundEffects effects;
        loadSoundSamples(*library, effects);
        if (!effects.samples[slot] || library->FSOUND_PlaySound(FSOUND_FREE, effects.samples[slot]) < 0)
            return stereo;
        // The 50 ms sample takes three buffers: 15 ms at this pace.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        library->FSOUND_Close();
    }
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    return test::takeDiskOutput(recording);
}

TEST_F(SoundtrackArchive, CueSamplesAreAsLoudAsTheLiveMixerPlaysThem) {
    // The mono effects as recorded: from 10 ms before each one's first cue
    // to well past its 50 ms, where the music is silent.
    Soundtrack track;
    ASSERT_EQ(track.load(*ffmpegMediaBackend(), nullptr), 0);
    track.schedule(CaptureClock{}, 0, kDemoFrameCount);
    struct Case {
        int slot;
        int32_t frame;
    };
    for (const Case& c : {Case{kKimbleSample, 224}, Case{kSpeechSample, 2925}}) {
        SCOPED_TRACE(c.slot == kKimbleSample ? "kimble.wav" : "speech.wav");
        std::vector<int16_t> recorded(2 * 20 * kMs);
        track.render(static_cast<int64_t>(c.frame) * 40 * kMs / 10 - kMs, 20 * kMs, recorded.data());
        const std::vector<int16_t> live = playedLive(c.slot);
        ASSERT_GT(live.size(), recorded.size());
        const Energy heard = energyOf(live), made = energyOf(recorded);
        // A 50 ms tone of amplitude 12000 carries about 1.6e11 in each
        // channel; the mixer copies mono to both unchanged, so the two
        // resamplers' results agree to a fraction of a decibel.
        ASSERT_GT(heard.left, 1e11);
        EXPECT_NEAR(10 * std::log10(made.left / heard.left), 0.0, 0.2);
        EXPECT_NEAR(10 * std::log10(made.right / heard.right), 0.0, 0.2);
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
