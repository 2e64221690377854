// The recording building blocks that need no media library: the capture
// clock's arithmetic, the progress line, frame-time percentiles, and the
// frame ring's order and back-pressure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "record/capture_clock.h"
#include "record/frame_ring.h"
#include "record/frame_timing.h"
#include "record/media_backend.h"
#include "record/progress_meter.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

TEST(CaptureClock, TwentyFiveFramesASecondFromAPartStart) {
    CaptureClock clock;
    clock.runStartMs = 182280;  // part 15
    EXPECT_EQ(clock.iterationMs(0), 182280);
    EXPECT_EQ(clock.iterationMs(3), 182400);
    EXPECT_EQ(clock.iterationSample(0, 44100), 182280LL * 441 / 10);
    EXPECT_EQ(clock.iterationSample(1, 44100) - clock.iterationSample(0, 44100), 1764);
    EXPECT_EQ(clock.rateNumerator(), 1000);
    EXPECT_EQ(clock.rateDenominator(), 40);
    // A step that is not a whole number of ms stays exact over many frames.
    CaptureClock sixty{0, 50, 3};
    EXPECT_EQ(sixty.iterationMs(60), 1000);
    EXPECT_EQ(sixty.iterationMs(1), 16);
    EXPECT_EQ(sixty.iterationSample(60, 44100), 44100);
}

// Output frames lie on one grid from demo time 0: at every rate, a run from
// any start part begins at the first output frame at or after the part's
// start and draws at each output frame the very instant (ms, fraction and
// sound sample) a whole run draws there, so a picture's number names one
// instant whichever part the run began at. Names have six digits at every
// rate whose whole run passes 99 999 frames.
TEST(CaptureClock, APictureNumberNamesOneInstantWhateverPartTheRunBeganAt) {
    struct Row {
        int fps;
        int digits;
    };
    for (const Row row : {Row{25, 5}, Row{30, 5}, Row{60, 5}, Row{144, 5}, Row{509, 5}, Row{510, 6}, Row{1000, 6}}) {
        SCOPED_TRACE(row.fps);
        const int32_t g = std::gcd(1000, row.fps);
        const CaptureClock whole{0, 1000 / g, row.fps / g};
        EXPECT_EQ(whole.pictureDigits(), row.digits);
        for (int part = 0; part < kTimelinePartCount; ++part) {
            SCOPED_TRACE(part);
            CaptureClock run = whole;
            run.runStartMs = partStartTime(part);
            const int64_t first = run.outputFrame(0);
            // The first output frame at or after the start: n x step >= start > (n - 1) x step.
            EXPECT_GE(first * whole.stepNumerator, int64_t(run.runStartMs) * whole.stepDenominator);
            EXPECT_LT((first - 1) * whole.stepNumerator, int64_t(run.runStartMs) * whole.stepDenominator);
            for (int64_t i : {0, 1, 2, 7, 1000}) {
                EXPECT_EQ(run.outputFrame(i), first + i);
                EXPECT_EQ(run.iterationMs(i), whole.iterationMs(first + i));
                EXPECT_EQ(run.iterationFractionMs(i), whole.iterationFractionMs(first + i));
                EXPECT_EQ(run.iterationSample(i, 44100), whole.iterationSample(first + i, 44100));
            }
            EXPECT_EQ(run.pictureDigits(), row.digits);
        }
    }
    // Part 9 starts at 108 080 ms, between output frames 6484 (108 066.7 ms)
    // and 6485 (108 083.3 ms) at 60 a second: a run from it starts at 6485,
    // where the whole run's part 9 starts too.
    CaptureClock sixty{partStartTime(9), 50, 3};
    EXPECT_EQ(sixty.outputFrame(0), 6485);
    EXPECT_EQ(sixty.iterationMs(0), 108083);
    // At 25 a second part starts are on the grid: nothing moves.
    EXPECT_EQ((CaptureClock{partStartTime(9), 40, 1}.iterationMs(0)), 108080);
}

TEST(ProgressMeter, LineShowsCountRateAndTimeLeft) {
    char line[160];
    ProgressMeter::format(line, sizeof line, "video", 1000, 4910, 20.0);
    EXPECT_STREQ(line, "video: 1000/4910 frames (20%), 50.0 fps, 1:18 left");
    ProgressMeter::format(line, sizeof line, "bench", 4910, 4910, 98.2);
    EXPECT_STREQ(line, "bench: 4910/4910 frames (100%), 50.0 fps");
}

TEST(ProgressMeter, PlainOutputIsAFewLinesThenTheSummary) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ProgressMeter meter(out, false, "capture", 100);
    for (int done = 1; done <= 100; ++done) meter.update(done, done * 0.1);
    meter.finish("capture: done");
    std::rewind(out);
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    text[n] = 0;
    EXPECT_STREQ(text,
                 "capture: 25/100 frames (25%), 10.0 fps, 0:08 left\n"
                 "capture: 50/100 frames (50%), 10.0 fps, 0:05 left\n"
                 "capture: 75/100 frames (75%), 10.0 fps, 0:03 left\n"
                 "capture: done\n");
}

TEST(ProgressMeter, TerminalRedrawsOneLineInPlace) {
    std::FILE* out = std::tmpfile();
    ProgressMeter meter(out, true, "bench", 10);
    meter.update(1, 0.0);
    meter.update(2, 0.05);  // too soon: not redrawn
    meter.update(3, 0.5);
    meter.finish("done");
    std::rewind(out);
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    const std::string s(text, n);
    EXPECT_EQ(s.find('\n'), s.size() - 1);  // only the summary ends a line
    EXPECT_NE(s.find("\r\033[Kbench: 3/10"), std::string::npos);
    EXPECT_EQ(s.find("bench: 2/10"), std::string::npos);
    EXPECT_NE(s.find("\r\033[Kdone\n"), std::string::npos);
}

TEST(FrameTiming, NearestRankPercentiles) {
    FrameTiming timing(100);
    for (int i = 100; i >= 1; --i) timing.add(i);  // 1..100 ms, any order
    const FrameTimingSummary s = timing.summary();
    EXPECT_EQ(s.frames, 100);
    EXPECT_DOUBLE_EQ(s.p50Ms, 50);
    EXPECT_DOUBLE_EQ(s.p95Ms, 95);
    EXPECT_DOUBLE_EQ(s.p99Ms, 99);
    EXPECT_DOUBLE_EQ(s.maxMs, 100);
    EXPECT_DOUBLE_EQ(s.seconds, 5.05);
    EXPECT_NEAR(s.fps, 100 / 5.05, 1e-9);
    EXPECT_EQ(FrameTiming(0).summary().frames, 0);
}

TEST(FrameTiming, AddingAndSummarisingAllocateNothing) {
    FrameTiming timing(1000);
    test::AllocationScope counter;
    for (int i = 0; i < 1000; ++i) {
        timing.add(1.0);
        if (i % 100 == 0) {
            EXPECT_EQ(timing.summary().frames, i + 1);
        }
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST(FrameRing, FramesArriveInOrderAndTheProducerWaitsWhenFull) {
    FrameRing ring(3, 16);
    constexpr int kFrames = 200;
    std::atomic<int> consumed{0};
    std::vector<int32_t> seen;
    std::thread consumer([&] {
        int32_t frame = 0;
        int64_t index = 0;
        for (;;) {
            const int slot = ring.take(&frame, &index);
            if (slot < 0) break;
            // The pixels travel with the tag.
            int32_t stored = 0;
            std::memcpy(&stored, ring.pixels(slot), sizeof stored);
            EXPECT_EQ(stored, frame);
            EXPECT_EQ(index, frame - 1000);
            seen.push_back(frame);
            if (frame < 1010) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ring.release(slot);
            ++consumed;
        }
    });
    for (int i = 0; i < kFrames; ++i) {
        const int slot = ring.acquire();
        // Never more than the ring's size ahead of the consumer.
        EXPECT_LE(i - consumed.load(), 3);
        const int32_t frame = 1000 + i;
        std::memcpy(ring.pixels(slot), &frame, sizeof frame);
        ring.publish(slot, frame, i);
    }
    ring.close();
    consumer.join();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) EXPECT_EQ(seen[i], 1000 + i);
    EXPECT_GT(ring.waits(), 0);
}

TEST(MediaBackend, KnownVideoExtensions) {
    for (const char* ok : {"a.mp4", "dir/b.MKV", "/x.y/c.Mp4"}) EXPECT_TRUE(knownVideoExtension(ok)) << ok;
    for (const char* bad : {"a.avi", "mp4", "dir.mp4/x", ".mp4", "d/.mkv", "a.mp4.part", ""})
        EXPECT_FALSE(knownVideoExtension(bad)) << bad;
    EXPECT_FALSE(knownVideoExtension(nullptr));
    // The type chooses the container and codecs.
    EXPECT_EQ(videoFileType("/x.y/c.Mp4"), kMp4Video);
    EXPECT_EQ(videoFileType("dir/b.MKV"), kMkvVideo);
}

}  // namespace
}  // namespace orv
