// The soundtrack's schedule and mix with sound installed directly: where the
// live cue table starts the samples for different start parts and capture
// clocks, music from the right sample, and clipping.
#include <gtest/gtest.h>

#include <vector>

#include "base/timeline.h"
#include "record/soundtrack.h"
#include "sound/sound_cues.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

constexpr int64_t kSamplesPerFrame = 1764;  // 40 ms at 44100 Hz

TEST(SoundtrackSchedule, CuesStartAtTheFramesTheLiveRunFiresThem) {
    struct Case {
        int startPart;
        int32_t runStartMs;
        std::vector<std::pair<int64_t, int>> onsets;  // (demo frame, slot)
    };
    const Case cases[] = {
        {0, 0, {{224, kKimbleSample}, {373, kKimbleSample}, {2925, kSpeechSample}}},
        {3, 64000, {{2925, kSpeechSample}}},
        {10, 130240, {}},
    };
    for (const Case& c : cases) {
        CaptureClock clock;
        clock.runStartMs = c.runStartMs;
        Soundtrack track;
        track.schedule(clock, c.startPart, kDemoFrameCount - c.runStartMs / kFrameMs);
        std::vector<std::pair<int64_t, int>> got;
        for (const Soundtrack::Onset& o : track.onsets()) {
            EXPECT_EQ(o.sample % kSamplesPerFrame, 0);
            got.emplace_back(o.sample / kSamplesPerFrame, o.slot);
        }
        EXPECT_EQ(got, c.onsets) << "start part " << c.startPart;
    }
}

TEST(SoundtrackSchedule, AClockThatSkipsFramesFiresAtTheFirstIterationPastTheThreshold) {
    // 100 ms a step: frame 224 is never shown; the cue fires at 225 (9000 ms).
    CaptureClock clock{0, 100, 1};
    Soundtrack track;
    track.schedule(clock, 0, 100);
    ASSERT_EQ(track.onsets().size(), 1u);
    EXPECT_EQ(track.onsets()[0].sample, 9000 * 441 / 10);
}

TEST(SoundtrackMix, MusicFromTheDemoSampleWithCuesAddedAndClipped) {
    Soundtrack track;
    // Music: left = sample index, right = -index (small values).
    std::vector<int16_t> music(2 * 20000);
    for (int i = 0; i < 20000; ++i) music[2 * i] = static_cast<int16_t>(i), music[2 * i + 1] = static_cast<int16_t>(-i);
    track.setMusic(music);
    track.setSample(kKimbleSample, std::vector<int16_t>(2 * 3, 30000));
    CaptureClock clock{0, 5, 1};  // 5 ms steps, so frame 224 is near
    track.schedule(clock, 0, 1800);  // up to 9000 ms: cue at 8960 ms (frame 224)
    ASSERT_EQ(track.onsets().size(), 1u);
    const int64_t onset = track.onsets()[0].sample;
    EXPECT_EQ(onset, 8960 * 441 / 10);

    // Around the onset, in a window past the music's end (silence there).
    std::vector<int16_t> out(2 * 6);
    track.render(onset - 2, 6, out.data());
    const std::vector<int16_t> expected = {0, 0, 0, 0, 30000, 30000, 30000, 30000, 30000, 30000, 0, 0};
    EXPECT_EQ(out, expected);

    // Inside the music, and clipped where the sum passes full scale.
    track.setMusic(std::vector<int16_t>(2 * 400000, 10000));
    track.render(onset, 4, out.data());
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[5], 32767);
    EXPECT_EQ(out[6], 10000);
    track.setMusic(std::vector<int16_t>(2 * 400000, -10000));
    track.setSample(kKimbleSample, std::vector<int16_t>(2 * 3, -30000));
    track.render(onset, 1, out.data());
    EXPECT_EQ(out[0], -32768);

    track.setMusic(music);
    track.render(100, 3, out.data());
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], -100);
    EXPECT_EQ(out[4], 102);

    test::AllocationScope scope;
    std::vector<int16_t> big(2 * kSamplesPerFrame);
    for (int i = 0; i < 50; ++i) track.render(i * kSamplesPerFrame, kSamplesPerFrame, big.data());
    EXPECT_EQ(scope.count(), 1u);  // only `big`
}

}  // namespace
}  // namespace orv
