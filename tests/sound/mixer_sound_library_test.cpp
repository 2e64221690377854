// The SDL2_mixer back end, run on SDL's dummy (real time) and disk (faster
// than real time, recorded to a file) audio drivers.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clock_probe.h"
#include "sound/mixer/mixer_sound_library.h"
#include "sound/sound_cues.h"
#include "sound/sound_files.h"
#include "sound_fixtures.h"

namespace orv {
namespace {

constexpr int kMusicSeconds = 17;

class MixerSoundLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { archive_ = test::makeSoundArchive(kMusicSeconds).release(); }
    static void TearDownTestSuite() {
        delete archive_;
        archive_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(archive_ && archive_->mounted());
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { SDL_setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // A library on the current driver with the storage callbacks installed.
    std::unique_ptr<SoundLibrary> open() {
        auto library = createMixerSoundLibrary();
        if (!library->FSOUND_Init(44100, 32, 0)) return nullptr;
        library->FSOUND_File_SetCallbacks(soundFileOpen, soundFileClose, soundFileRead, soundFileSeek,
                                          soundFileTell);
        return library;
    }

    static test::TestArchive* archive_;
};

test::TestArchive* MixerSoundLibrary::archive_ = nullptr;

TEST_F(MixerSoundLibrary, ReportsItsVersionAndMapsLoadFailuresToCodes) {
    auto library = createMixerSoundLibrary();
    EXPECT_EQ(library->FSOUND_GetVersion(), 3.33f);
    EXPECT_EQ(library->FSOUND_Stream_OpenFile("music.mp3", 0x29, 0), nullptr);
    EXPECT_EQ(library->FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);

    ASSERT_TRUE(library->FSOUND_Init(44100, 32, 0));
    EXPECT_FALSE(library->FSOUND_Init(44100, 32, 0));
    EXPECT_EQ(library->FSOUND_GetError(), FMOD_ERR_BUSY);
    library->FSOUND_File_SetCallbacks(soundFileOpen, soundFileClose, soundFileRead, soundFileSeek, soundFileTell);

    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {{"missing.mp3", FMOD_ERR_FILE_NOTFOUND}, {"broken.mp3", FMOD_ERR_FILE_FORMAT}};
    for (const Case& c : cases) {
        EXPECT_EQ(library->FSOUND_Stream_OpenFile(c.name, 0x29, 0), nullptr) << c.name;
        EXPECT_EQ(library->FSOUND_GetError(), c.error) << c.name;
        EXPECT_EQ(library->FSOUND_Sample_Load(FSOUND_FREE, c.name, FSOUND_2D, 0), nullptr) << c.name;
        EXPECT_EQ(library->FSOUND_GetError(), c.error) << c.name;
    }
    EXPECT_EQ(library->FSOUND_Stream_Play(FSOUND_FREE, nullptr), -1);
    EXPECT_EQ(library->FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);

    // Names come from the archive, not from the working directory.
    EXPECT_EQ(access("music.mp3", F_OK), -1);
    FSOUND_STREAM* stream = library->FSOUND_Stream_OpenFile("music.mp3", 0x29, 0);
    ASSERT_NE(stream, nullptr);
    FSOUND_SAMPLE* sample = library->FSOUND_Sample_Load(FSOUND_FREE, "kimble.wav", FSOUND_2D, 0);
    ASSERT_NE(sample, nullptr);
    EXPECT_NE(library->FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    const int first = library->FSOUND_PlaySound(FSOUND_FREE, sample);
    const int second = library->FSOUND_PlaySound(FSOUND_FREE, sample);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_NE(first, second);  // one sample, two channels
    EXPECT_TRUE(library->FSOUND_Stream_Close(stream));
    library->FSOUND_Close();  // releases the sample still loaded
}

// With no sound card, ALSA would print pages of errors while SDL_mixer tried
// to open one: the library must fail FSOUND_Init quietly and at once.
TEST_F(MixerSoundLibrary, NoOutputDeviceFailsInitQuietly) {
    SDL_setenv("SDL_AUDIODRIVER", "alsa", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) GTEST_SKIP() << "no ALSA driver in this SDL";
    const int devices = SDL_GetNumAudioDevices(0);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (devices != 0) GTEST_SKIP() << "this machine has a sound card";

    const std::string errPath = test::scratchPath("stderr.txt");
    std::fflush(stderr);
    const int saved = dup(2);
    const int capture = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(capture, 0);
    dup2(capture, 2);
    auto library = createMixerSoundLibrary();
    const Uint64 start = SDL_GetTicks64();
    const signed char ok = library->FSOUND_Init(44100, 32, 0);
    const Uint64 took = SDL_GetTicks64() - start;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(capture);

    std::ifstream in(errPath);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(errPath.c_str());
    EXPECT_FALSE(ok);
    EXPECT_EQ(library->FSOUND_GetError(), FMOD_ERR_INIT);
    EXPECT_EQ(printed, "");
    EXPECT_LT(took, 2000u);
}

// Real time on the dummy driver: the clock is monotonic, moves in small
// steps, follows the output device, and a seek reads back at once.
TEST_F(MixerSoundLibrary, ClockTracksTheOutputAndSeeksExactly) {
    auto library = open();
    ASSERT_NE(library, nullptr);
    FSOUND_STREAM* stream = library->FSOUND_Stream_OpenFile("music.mp3", 0x29, 0);
    ASSERT_NE(stream, nullptr);
    test::ClockProbe probe;
    ASSERT_NE(library->FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    const test::ClockStats stats = probe.run(*library, stream, 10000.0);
    std::printf(
        "clock vs output over %.0f ms: max error %.2f ms, mean %.2f ms, max step %.2f ms (%.2f beyond wall time), "
        "device rate %.5f\n",
        stats.spanMs, stats.maxErrorMs, stats.meanErrorMs, stats.maxStepMs, stats.maxJumpMs, stats.deviceRate);
    EXPECT_TRUE(stats.monotonic);
    // Steps between reads are the wall time between them (the reading thread
    // may be descheduled for longer than a frame); never a jump on top.
    EXPECT_LE(stats.maxJumpMs, 10.0);
    EXPECT_LE(stats.maxErrorMs, 10.0);
    EXPECT_GT(stats.spanMs, 9500.0);

    // A seek reads back at once, then holds until the new audio is heard
    // (from the second mixing buffer after it, plus what the decoder had
    // queued; the recorded test below shows the landing) and moves on,
    // never ahead of the wall time since the seek. Bounds by measured wall
    // time, not by how long a sleep took.
    const double seekAt = test::probeWallMs();
    ASSERT_TRUE(library->FSOUND_Stream_SetTime(stream, 5000));
    int now = library->FSOUND_Stream_GetTime(stream);
    EXPECT_GE(now, 5000);
    EXPECT_LE(now, 5000 + (test::probeWallMs() - seekAt));
    while (now == 5000 && test::probeWallMs() - seekAt < 5000.0) {
        SDL_Delay(5);
        now = library->FSOUND_Stream_GetTime(stream);
        EXPECT_LE(now, 5000 + (test::probeWallMs() - seekAt));
    }
    EXPECT_GT(now, 5000);
    library->FSOUND_Close();
}

// A device that stops taking audio: the position stands at what the device
// took, for as long as the stall lasts, so that the demo clock (which owns
// the fallback to the system clock) can see the stall.
TEST_F(MixerSoundLibrary, StalledOutputStandsStill) {
    const std::string recording = test::useDiskOutput("stalled.raw", "3000");  // one buffer, then nothing for 3 s
    auto library = open();
    ASSERT_NE(library, nullptr);
    FSOUND_STREAM* stream = library->FSOUND_Stream_OpenFile("music.mp3", 0x29, 0);
    ASSERT_NE(stream, nullptr);
    // Timed from before the play: the device's second buffer cannot come
    // before start + 3000 ms, whenever this thread gets to run.
    const double start = test::probeWallMs();
    ASSERT_NE(library->FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    int atOneSecond = -1;
    int last = 0;
    bool monotonic = true;
    while (test::probeWallMs() - start < 2500.0) {
        const int now = library->FSOUND_Stream_GetTime(stream);
        if (now < last) monotonic = false;
        last = now;
        if (atOneSecond < 0 && test::probeWallMs() - start >= 1000.0) atOneSecond = now;
        SDL_Delay(5);
    }
    library->FSOUND_Close();
    std::remove(recording.c_str());
    EXPECT_TRUE(monotonic);
    EXPECT_LE(atOneSecond, 24);  // at most the one buffer the device took
    EXPECT_EQ(last, atOneSecond);
}

// --- recorded output -------------------------------------------------------

struct Onset {
    double ms;      // position in the recording
    double hz;      // pitch of its first 15 ms
};

// Sound starting after at least 20 ms of quiet, in the left channel of a
// 44100 Hz stereo 16-bit recording.
std::vector<Onset> findOnsets(const std::vector<int16_t>& stereo) {
    const int rate = 44100;
    const size_t frames = stereo.size() / 2;
    const int threshold = 3000;
    const size_t quietNeeded = rate / 50;
    std::vector<Onset> onsets;
    size_t quiet = quietNeeded;
    for (size_t i = 0; i < frames; ++i) {
        const int v = stereo[2 * i];
        if (std::abs(v) < threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= quietNeeded) {
            const size_t window = rate * 15 / 1000;
            int crossings = 0;
            for (size_t j = i + 1; j < i + window && j < frames; ++j) {
                if ((stereo[2 * j] >= 0) != (stereo[2 * (j - 1)] >= 0)) ++crossings;
            }
            onsets.push_back({i * 1000.0 / rate, crossings / 2.0 / 0.015});
        }
        quiet = 0;
    }
    return onsets;
}

// The first onset after `afterMs` whose pitch is within a crossing count of
// 15 ms (about 35 Hz) of `hz`; the tones are 50 Hz apart.
const Onset* findPitch(const std::vector<Onset>& onsets, double hz, double afterMs = -1.0) {
    const double tolerance = hz > 2000.0 ? 100.0 : 24.0;
    for (const Onset& onset : onsets) {
        if (onset.ms > afterMs && std::fabs(onset.hz - hz) < tolerance) return &onset;
    }
    return nullptr;
}

// Recorded on the disk driver at real-time pace: the start position, a seek
// while playing, and both "kimble.wav" cues land where the clock said.
TEST_F(MixerSoundLibrary, RecordedOutputShowsSeeksAndCuesWhereTheClockSaid) {
    // One buffer's duration per buffer: real time. Faster pacing lets a
    // main-thread stall on a loaded machine (tens of ms) skip seconds of
    // audio between two reads of the clock, which is no test of the clock.
    const std::string recording = test::useDiskOutput("output.raw", "23");
    auto library = open();
    ASSERT_NE(library, nullptr);
    FSOUND_STREAM* stream = library->FSOUND_Stream_OpenFile("music.mp3", 0x29, 0);
    ASSERT_NE(stream, nullptr);
    SoundEffects effects;
    loadSoundSamples(*library, effects);
    ASSERT_NE(effects.samples[kKimbleSample], nullptr);

    ASSERT_TRUE(library->FSOUND_Stream_SetTime(stream, 7600));  // inside the tone of second 7
    ASSERT_NE(library->FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    // The clock when a cue fired and read again once it had been started:
    // between the two, however long this thread waited, lies the moment the
    // sample was handed to the mixer.
    int clockAtCue[3] = {-1, -1, -1};
    int clockAfterCue[3] = {-1, -1, -1};
    bool seeked = false;
    const Uint64 deadline = SDL_GetTicks64() + 30000;
    for (;;) {
        const int now = library->FSOUND_Stream_GetTime(stream);
        if (now >= 15700 || SDL_GetTicks64() > deadline) break;
        runSoundCues(*library, effects, now / 40, 0);
        for (int i = 0; i < 3; ++i) {
            if (effects.cues[i].played && clockAtCue[i] < 0) {
                clockAtCue[i] = now;
                clockAfterCue[i] = library->FSOUND_Stream_GetTime(stream);
            }
        }
        if (!seeked && now >= 9800) {  // in the quiet part of second 9
            ASSERT_TRUE(library->FSOUND_Stream_SetTime(stream, 14600));  // inside the tone of second 14
            seeked = true;
        }
        SDL_Delay(1);
    }
    library->FSOUND_Close();

    const std::vector<int16_t> stereo = test::takeDiskOutput(recording);
    const std::vector<Onset> onsets = findOnsets(stereo);

    ASSERT_TRUE(seeked);
    ASSERT_EQ(clockAtCue[0], -1);  // the speech cue is far later
    ASSERT_GE(clockAtCue[1], 8960);
    ASSERT_GE(clockAtCue[2], 14920);

    // Started at 7600 ms: the next second's tone follows 900 ms later.
    const Onset* start = findPitch(onsets, test::toneHz(7));
    ASSERT_NE(start, nullptr);
    const Onset* eight = findPitch(onsets, test::toneHz(8), start->ms);
    ASSERT_NE(eight, nullptr);
    EXPECT_NEAR(eight->ms - start->ms, 900.0, 3.0);

    // Seeked to 14600 ms while playing: the same.
    const Onset* seek = findPitch(onsets, test::toneHz(14), eight->ms);
    ASSERT_NE(seek, nullptr);
    const Onset* fifteen = findPitch(onsets, test::toneHz(15), seek->ms);
    ASSERT_NE(fifteen, nullptr);
    EXPECT_NEAR(fifteen->ms - seek->ms, 900.0, 3.0);

    // The cues: heard at or just after the clock value that fired them (in
    // the next mixing buffer, so within one buffer of the clock when they
    // were started), never before. The music time of a recording position
    // comes from the nearest tone onset before it.
    const double buffer = 1024 * 1000.0 / 44100;
    const Onset* cue2 = findPitch(onsets, test::kEffectHz, eight->ms);
    ASSERT_NE(cue2, nullptr);
    const double cue2Music = 8500.0 + (cue2->ms - eight->ms);
    EXPECT_GE(cue2Music, clockAtCue[1] - 2.0);
    EXPECT_LE(cue2Music, clockAfterCue[1] + buffer + 3.0);

    const Onset* cue3 = findPitch(onsets, test::kEffectHz, seek->ms);
    ASSERT_NE(cue3, nullptr);
    const double cue3Music = 14600.0 + (cue3->ms - seek->ms);
    std::printf("cues heard %.2f and %.2f ms after the clock values that fired them\n", cue2Music - clockAtCue[1],
                cue3Music - clockAtCue[2]);
    EXPECT_GE(cue3Music, clockAtCue[2] - 2.0);
    EXPECT_LE(cue3Music, clockAfterCue[2] + buffer + 3.0);
}

}  // namespace
}  // namespace orv
