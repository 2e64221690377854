// The music clock's error against the audible position on SDL's dummy
// driver (real time), and the cost of one FSOUND_Stream_GetTime.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "clock_probe.h"
#include "sound/mixer/mixer_sound_library.h"
#include "sound/sound_files.h"
#include "sound_fixtures.h"

namespace orv {
namespace {

// Measures how far the stream clock strays from what is audible, and what a single time query
// costs. Playing opens the archive, the library and the stream in that order and reports the
// outcome in ok, which both benchmarks test before they touch the stream. One then lets a
// ClockProbe follow the playback and publishes its figures as counters, while the other queries
// the time in a tight loop.
struct Playing {
    std::unique_ptr<test::TestArchive> archive = test::makeSoundArchive(12);
    std::unique_ptr<SoundLibrary> library = createMixerSoundLibrary();
    FSOUND_STREAM* stream = nullptr;
    bool ok = false;

    Playing() {
        // The last argument 0 keeps a driver already set in the environment. This has to precede
        // FSOUND_Init to affect the device it opens.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!archive->mounted() || !library->FSOUND_Init(44100, 32, 0)) return;
        library->FSOUND_File_SetCallbacks(soundFileOpen, soundFileClose, soundFileRead, soundFileSeek,
                                          soundFileTell);
        stream = library->FSOUND_Stream_OpenFile("music.mp3", 0x29, 0);
        ok = stream != nullptr;
    }
    // Members are destroyed after this body in reverse order, so the library goes before the
    // archive it reads from.
    ~Playing() { library->FSOUND_Close(); }
};

void BM_ClockErrorAgainstAudible(benchmark::State& state) {
    Playing playing;
    if (!playing.ok) {
        state.SkipWithError("no audio");
        return;
    }
    test::ClockStats stats;
    for (auto _ : state) {
        // Built before playback starts so its effect can see the first music buffer, which run
        // takes as position zero.
        test::ClockProbe probe;
        if (playing.library->FSOUND_Stream_Play(FSOUND_FREE, playing.stream) < 0) {
            state.SkipWithError("play failed");
            return;
        }
        stats = probe.run(*playing.library, playing.stream, static_cast<double>(state.range(0)));
    }
    state.counters["max_error_ms"] = stats.maxErrorMs;
    state.counters["mean_error_ms"] = stats.meanErrorMs;
    state.counters["max_step_ms"] = stats.maxStepMs;
    state.counters["max_jump_ms"] = stats.maxJumpMs;
    state.counters["device_rate"] = stats.deviceRate;
    state.counters["monotonic"] = stats.monotonic ? 1 : 0;
    // Reads from the first 100 ms of music are not counted.
    state.counters["reads"] = stats.samples;
}
// The argument is the playing time in milliseconds, so the single iteration lasts about ten
// seconds.
BENCHMARK(BM_ClockErrorAgainstAudible)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StreamGetTime(benchmark::State& state) {
    Playing playing;
    if (!playing.ok || playing.library->FSOUND_Stream_Play(FSOUND_FREE, playing.stream) < 0) {
        state.SkipWithError("no audio");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(playing.library->FSOUND_Stream_GetTime(playing.stream));
}
BENCHMARK(BM_StreamGetTime);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
