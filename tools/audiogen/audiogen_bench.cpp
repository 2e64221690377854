// Costs of the synthesizer's parts, and of the whole track: where generation
// time goes. Run by hand (never by the tests), preferably with nice.
#include "composer.h"
#include "drums.h"
#include "instruments.h"
#include "mix_bus.h"
#include "mp3_encoder.h"
#include "music.h"
#include "music_plan.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace orv::audiogen;

// Times single notes and a drum hit, then the limiter, then the whole track with and without
// encoding. Patches and source signals are built before the loop so that they are not timed, and
// DoNotOptimize keeps the compiler from dropping results nobody reads.
void BM_PadNote(benchmark::State& state) {
    SubtractivePatch pad;
    pad.attack = 0.6f;
    pad.release = 0.8f;
    pad.vibratoHz = 4.5f;
    pad.vibratoCents = 4.0f;
    std::vector<float> out;
    for (auto _ : state) {
        renderSubtractive(out, pad, 220.0f, 0.5f, 1.6f, 1);
        benchmark::DoNotOptimize(out.data());
    }
    // Reports a rate in elements of out per second, taking each iteration to produce as many as
    // the last.
    state.SetItemsProcessed(state.iterations() * std::int64_t(out.size()));
}
BENCHMARK(BM_PadNote);

void BM_BellNote(benchmark::State& state) {
    FmPatch bell;
    bell.ratio = 3.5f;
    bell.decay = 2.2f;
    std::vector<float> out;
    for (auto _ : state) {
        renderFm(out, bell, 660.0f, 0.5f, 1.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(out.size()));
}
BENCHMARK(BM_BellNote);

void BM_Kick(benchmark::State& state) {
    std::vector<float> out;
    for (auto _ : state) {
        renderKick(out, 0.9f, 0.28f, 48.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(out.size()));
}
BENCHMARK(BM_Kick);

void BM_LimiterOneSecond(benchmark::State& state) {
    std::vector<float> source(2 * kSampleRate);
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The sine peaks at 1.2, above the 0.8 passed to limitPeaks, so the limiter has peaks to
        // work on.
        source[i] = 1.2f * std::sin(float(i) * 0.01f);
    }
    for (auto _ : state) {
        // limitPeaks changes its buffer, so each pass needs a fresh copy; the copying is part of
        // the measured time.
        std::vector<float> x = source;
        limitPeaks(x, 0.8f, 132, 0.12f);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_LimiterOneSecond);

// The whole piece: arrangement, mixdown and encoding, as orvaudio runs them.
void BM_ComposeTrack(benchmark::State& state) {
    for (auto _ : state) {
        // Turns milliseconds into samples. Multiplying before dividing keeps fractions of a
        // second: at 44100 Hz, 1500 ms would give 66150.
        MixBus mix(std::size_t(kMusicLengthMs) * kSampleRate / 1000);
        composeMusic(mix);
        benchmark::DoNotOptimize(mix.musicL.data());
    }
}
// One fixed iteration, because the library would otherwise choose the count itself and might
// repeat the whole piece.
BENCHMARK(BM_ComposeTrack)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RenderAndEncodeTrack(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<std::uint8_t> mp3 = encodeMp3(renderMusic(0.8f));
        benchmark::DoNotOptimize(mp3.data());
    }
}
BENCHMARK(BM_RenderAndEncodeTrack)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
