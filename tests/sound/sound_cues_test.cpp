/*
 * Drives runSoundCues with chosen frame numbers against a fake library that logs its calls as
 * text, and compares the log with the expected plays. A run loads the samples before its first
 * frame and keeps one SoundEffects throughout, because that is where a cue is marked as played.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/timeline.h"
#include "sound/fake_sound_library.h"
#include "sound/sound_cues.h"

namespace orv {
namespace {

// The "frame: play" events of a run that checks the cues at each frame given.
std::vector<std::string> runFrames(FakeSoundLibrary& library, SoundEffects& effects, int startPart,
                                   const std::vector<int32_t>& frames) {
    std::vector<std::string> events;
    for (int32_t frame : frames) {
        // The log size before the call marks where this frame's entries begin: two plays in one
        // frame both get its number, and a quiet frame adds nothing.
        const size_t before = library.calls.size();
        runSoundCues(library, effects, frame, startPart);
        for (size_t i = before; i < library.calls.size(); ++i) {
            events.push_back(std::to_string(frame) + ": " + library.calls[i]);
        }
    }
    return events;
}

// Both ends are included: 0 to 3000 gives 3001 frames.
std::vector<int32_t> everyFrame(int32_t from, int32_t to) {
    std::vector<int32_t> frames;
    for (int32_t f = from; f <= to; ++f) frames.push_back(f);
    return frames;
}

class SoundCues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.FSOUND_Init(44100, 32, 0));
        loadSoundSamples(library, effects);
        // Drops what loading logged, so that the log holds only what the cues play.
        library.calls.clear();
    }
    FakeSoundLibrary library;
    SoundEffects effects;
};

// Samples: sample#1 is "speech.wav", sample#2 "kimble.wav".
TEST_F(SoundCues, StartPartDecidesWhichCuesPlay) {
    struct Case {
        int startPart;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0,
         {"224: FSOUND_PlaySound(-1, sample#2)", "373: FSOUND_PlaySound(-1, sample#2)",
          "2925: FSOUND_PlaySound(-1, sample#1)"}},
        {5, {"2925: FSOUND_PlaySound(-1, sample#1)"}},
        {9, {"2925: FSOUND_PlaySound(-1, sample#1)"}},
        {10, {}},
        {15, {}},
    };
    for (const Case& c : cases) {
        // Each case needs new effects, since cues already played in one case would stay silent in
        // the next.
        FakeSoundLibrary fresh;
        ASSERT_TRUE(fresh.FSOUND_Init(44100, 32, 0));
        SoundEffects run;
        loadSoundSamples(fresh, run);
        fresh.calls.clear();
        EXPECT_EQ(runFrames(fresh, run, c.startPart, everyFrame(0, kDemoLastFrame)), c.events) << "start part " << c.startPart;
    }
}

TEST_F(SoundCues, FrameJumpFiresEveryPassedCueOnceInOrder) {
    // The jump from 220 to 380 passes the cues at 224 and 373, so both play at 380 and are logged
    // under that frame. The second 380 and 381 add nothing, and 3000 catches the cue at 2925.
    EXPECT_EQ(runFrames(library, effects, 0, {219, 220, 380, 380, 381, 3000}),
              (std::vector<std::string>{"380: FSOUND_PlaySound(-1, sample#2)", "380: FSOUND_PlaySound(-1, sample#2)",
                                        "3000: FSOUND_PlaySound(-1, sample#1)"}));
}

TEST_F(SoundCues, LoadsBothSamplesAndFreesOnlyTheSpeech) {
    FakeSoundLibrary fresh;
    ASSERT_TRUE(fresh.FSOUND_Init(44100, 32, 0));
    // Cleared before loading here, because the load calls themselves are checked.
    fresh.calls.clear();
    SoundEffects run;
    loadSoundSamples(fresh, run);
    freeSoundSamples(fresh, run);
    EXPECT_EQ(fresh.calls, (std::vector<std::string>{"FSOUND_Sample_Load(-1, \"speech.wav\", 0x2000, 0)",
                                                     "FSOUND_Sample_Load(-1, \"kimble.wav\", 0x2000, 0)",
                                                     "FSOUND_Sample_Free(sample#1)"}));
    EXPECT_EQ(run.samples[kSpeechSample], nullptr);
    EXPECT_EQ(fresh.loadedSamples(), 1);  // "kimble.wav" waits for FSOUND_Close
}

TEST_F(SoundCues, MissingSampleMakesItsCuesDoNothing) {
    FakeSoundLibrary fresh;
    ASSERT_TRUE(fresh.FSOUND_Init(44100, 32, 0));
    // Has to be set before loading, which then leaves a null sample in the kimble slot.
    fresh.missingNames = {"kimble.wav"};
    SoundEffects run;
    loadSoundSamples(fresh, run);
    EXPECT_EQ(run.samples[kKimbleSample], nullptr);
    fresh.calls.clear();
    EXPECT_EQ(runFrames(fresh, run, 0, everyFrame(0, 3000)),
              (std::vector<std::string>{"2925: FSOUND_PlaySound(-1, sample#1)"}));
}

}  // namespace
}  // namespace orv
