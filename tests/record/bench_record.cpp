// Recording costs that can be timed apart from a whole run: PNG frames at
// the default and the fast compression (time and size), the soundtrack mix
// of one output frame, and H.264 / FFV1 encoding of one frame. A real frame
// of the demo can be given as ORV_BENCH_FRAME=path.png; otherwise a
// synthetic picture (gradients and noise) stands in. The whole-demo figures
// (capture, video, bench as a fraction of real time) come from
// scripts/bench-recording.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/timeline.h"
#include "image_out/png_writer.h"
#include "record/ffmpeg/ffmpeg_media.h"
#include "record/soundtrack.h"
#include "sound/sound_cues.h"

namespace {

// Every picture here is 640 x 480 with four bytes a pixel, 1,228,800 bytes in all; a frame given
// from outside is used only when it has exactly this size.
constexpr int kWidth = 640, kHeight = 480;

// The static's initialiser runs on the first call only, so each later call hands back the same
// pixels at no cost beyond the return.
const std::vector<uint8_t>& frame() {
    static std::vector<uint8_t> rgba = [] {
        std::vector<uint8_t> pixels(kWidth * kHeight * 4);
        const char* path = std::getenv("ORV_BENCH_FRAME");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (path && png_image_begin_read_from_file(&image, path) && image.width == kWidth && image.height == kHeight) {
            image.format = PNG_FORMAT_RGBA;
            // Stride 0 means tightly packed rows. If decoding fails part-way, control falls
            // through to the synthetic picture, which overwrites every byte.
            if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return pixels;
        }
        // The fixed seed gives the same noise in every run, so file sizes can be compared between
        // runs.
        std::mt19937 random(7);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &pixels[(y * kWidth + x) * 4];
                p[0] = static_cast<uint8_t>(x * 255 / kWidth + random() % 8);
                p[1] = static_cast<uint8_t>(y * 255 / kHeight + random() % 8);
                // Blue stays free of noise and peaks at (639 + 479) / 5 = 223, so it fits a byte.
                p[2] = static_cast<uint8_t>((x + y) / 5);
                p[3] = 255;
            }
        return pixels;
    }();
    return rgba;
}

// Each iteration overwrites the same file, so the size reported is that of one PNG, not a sum.
void pngFrame(benchmark::State& state, int (*write)(const char*, const uint8_t*, int, int)) {
    const std::string path = (std::filesystem::temp_directory_path() / "orv_bench_frame.png").string();
    for (auto _ : state) benchmark::DoNotOptimize(write(path.c_str(), frame().data(), kWidth, kHeight));
    state.counters["kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1000.0;
    std::filesystem::remove(path);
}
void BM_PngDefault(benchmark::State& state) { pngFrame(state, orv::writePng); }
void BM_PngFast(benchmark::State& state) { pngFrame(state, orv::writeFramePng); }
BENCHMARK(BM_PngDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngFast)->Unit(benchmark::kMillisecond);

void BM_SoundtrackFrame(benchmark::State& state) {
    orv::Soundtrack track;
    // 200 seconds of interleaved stereo at 44.1 kHz, hence the factor 2.
    track.setMusic(std::vector<int16_t>(2 * 44100 * 200, 1000));
    track.setSample(orv::kSpeechSample, std::vector<int16_t>(2 * 44100 * 3, 500));
    track.setSample(orv::kKimbleSample, std::vector<int16_t>(2 * 44100, 500));
    track.schedule(orv::CaptureClock{}, 0, orv::kDemoFrameCount);
    std::vector<int16_t> out(2 * 1764);
    int64_t frameIndex = 0;
    for (auto _ : state) {
        // 1764 sample pairs are 40 ms at 44.1 kHz. The modulo returns to the start after the last
        // demo frame, however many iterations run.
        track.render((frameIndex++ % orv::kDemoFrameCount) * 1764, 1764, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SoundtrackFrame);

// The extension in the name selects the container and codecs.
void videoFrame(benchmark::State& state, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    auto writer = orv::ffmpegMediaBackend()->createVideoWriter();
    if (writer->open(path.c_str(), orv::VideoSettings{}) != 0) {
        state.SkipWithError(writer->error());
        return;
    }
    std::vector<int16_t> sound(2 * 1764, 0);
    int64_t index = 0;
    for (auto _ : state) {
        writer->writePicture(frame().data(), index++);
        writer->writeSound(sound.data(), 1764);
    }
    writer->finish();
    // Read after finish() has completed the file; index now equals the pictures written, so this
    // is the average per frame, sound and container included.
    state.counters["kB/frame"] = static_cast<double>(std::filesystem::file_size(path)) / 1000.0 / index;
    std::filesystem::remove(path);
}
void BM_VideoFrameMp4(benchmark::State& state) { videoFrame(state, "orv_bench.mp4"); }
void BM_VideoFrameMkv(benchmark::State& state) { videoFrame(state, "orv_bench.mkv"); }
// Wall-clock time is used because the main thread's CPU time would miss work done on encoder
// threads.
BENCHMARK(BM_VideoFrameMp4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoFrameMkv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
