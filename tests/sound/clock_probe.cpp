// ClockProbe: see the header.
#include "clock_probe.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace orv::test {

double probeWallMs() {
    static const double msPerCount = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) * msPerCount;
}

ClockProbe::ClockProbe() : mixes_(200000) {
    registered_ = Mix_RegisterEffect(MIX_CHANNEL_POST, effect, nullptr, this) != 0;
}

ClockProbe::~ClockProbe() {
    if (registered_) (void)Mix_UnregisterEffect(MIX_CHANNEL_POST, effect);
}

void ClockProbe::effect(int, void*, int length, void* self) {
    auto* probe = static_cast<ClockProbe*>(self);
    const size_t index = probe->count_.load(std::memory_order_relaxed);
    if (index >= probe->mixes_.size()) return;
    const int frames = length / 4;  // 16-bit stereo
    probe->mixes_[index] = Mix{probeWallMs(), probe->frames_, frames, Mix_PlayingMusic() != 0};
    probe->frames_ += frames;
    probe->count_.store(index + 1, std::memory_order_release);
}

ClockStats ClockProbe::run(SoundLibrary& library, FSOUND_STREAM* stream, double durationMs) {
    struct Read {
        double wallMs;
        double clockMs;
    };
    std::vector<Read> reads;
    reads.reserve(static_cast<size_t>(durationMs) * 2 + 16);
    const double end = probeWallMs() + durationMs;
    for (double now = probeWallMs(); now < end; now = probeWallMs()) {
        const int clock = library.FSOUND_Stream_GetTime(stream);
        reads.push_back({probeWallMs(), static_cast<double>(clock)});
        SDL_Delay(1);
    }
    if (registered_) (void)Mix_UnregisterEffect(MIX_CHANNEL_POST, effect);
    registered_ = false;
    const size_t mixCount = count_.load(std::memory_order_acquire);

    ClockStats stats;
    for (size_t i = 1; i < reads.size(); ++i) {
        const double step = reads[i].clockMs - reads[i - 1].clockMs;
        if (step < 0) stats.monotonic = false;
        stats.maxStepMs = std::max(stats.maxStepMs, step);
        stats.maxJumpMs = std::max(stats.maxJumpMs, step - (reads[i].wallMs - reads[i - 1].wallMs));
    }
    size_t firstMusic = 0;
    while (firstMusic < mixCount && !mixes_[firstMusic].music) ++firstMusic;
    if (firstMusic + 1 >= mixCount) return stats;
    const Mix& first = mixes_[firstMusic];
    const Mix& last = mixes_[mixCount - 1];
    stats.deviceRate = (last.framesBefore - first.framesBefore) / (last.wallMs - first.wallMs) / 44.1;

    double sum = 0.0;
    double firstWall = -1.0;
    double lastWall = 0.0;
    size_t k = firstMusic;
    for (const Read& read : reads) {
        if (read.wallMs < first.wallMs + 100.0) continue;
        while (k + 1 < mixCount && mixes_[k + 1].wallMs <= read.wallMs) ++k;
        const Mix& mix = mixes_[k];
        const double msPerFrame = 1000.0 / 44100.0;
        const double audible = (mix.framesBefore - first.framesBefore) * msPerFrame +
                               std::min(read.wallMs - mix.wallMs, mix.frames * msPerFrame);
        const double error = read.clockMs - audible;
        stats.maxErrorMs = std::max(stats.maxErrorMs, std::fabs(error));
        sum += error;
        ++stats.samples;
        if (firstWall < 0) firstWall = read.wallMs;
        lastWall = read.wallMs;
    }
    if (stats.samples > 0) {
        stats.meanErrorMs = sum / stats.samples;
        stats.spanMs = lastWall - firstWall;
    }
    return stats;
}

}  // namespace orv::test
