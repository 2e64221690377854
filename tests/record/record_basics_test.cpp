// The recording building blocks that need no media library: the capture
// clock's arithmetic, the progress line, frame-time percentiles, the frame
// ring's order and back-pressure, and the WAV writer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

#include "record/capture_clock.h"
#include "record/frame_ring.h"
#include "record/frame_timing.h"
#include "record/media_backend.h"
#include "record/progress_meter.h"
#include "record/wav_writer.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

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

TEST(WavWriter, HeaderAndSamplesAndNoFileOnFailure) {
    const fs::path dir = fs::temp_directory_path() / ("orv_wav_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "s.wav").string();
    WavWriter wav;
    ASSERT_EQ(wav.open(path.c_str()), 0);
    const int16_t samples[6] = {1, -1, 32767, -32768, 5, 6};
    ASSERT_EQ(wav.append(samples, 2), 0);
    ASSERT_EQ(wav.append(samples + 4, 1), 0);
    EXPECT_FALSE(fs::exists(path));  // not before it is complete
    ASSERT_EQ(wav.finish(), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[22], 2);                                   // channels
    EXPECT_EQ(bytes[24] | bytes[25] << 8 | bytes[26] << 16, 44100);
    EXPECT_EQ(bytes[34], 16);                                  // bits
    EXPECT_EQ(bytes[40], 12);                                  // data bytes
    EXPECT_EQ(std::memcmp(bytes.data() + 44, samples, 12), 0);

    WavWriter abandoned;
    ASSERT_EQ(abandoned.open((dir / "gone.wav").c_str()), 0);
    ASSERT_EQ(abandoned.append(samples, 3), 0);
    abandoned.discard();
    EXPECT_FALSE(fs::exists(dir / "gone.wav"));
    EXPECT_FALSE(fs::exists(dir / "gone.wav.part"));
    EXPECT_EQ(WavWriter().open((dir / "no" / "such.wav").c_str()), -1);
    fs::remove_all(dir);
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
