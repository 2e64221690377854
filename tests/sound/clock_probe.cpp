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
    // Each read is bracketed by the wall time just before and just after
    // it: the clock's answer belongs to some moment in between, however
    // long the reading thread was held up there.
    struct Read {
        double beforeMs;
        double afterMs;
        double clockMs;
    };
    std::vector<Read> reads;
    reads.reserve(static_cast<size_t>(durationMs) * 2 + 16);
    const double end = probeWallMs() + durationMs;
    for (double now = probeWallMs(); now < end; now = probeWallMs()) {
        const int clock = library.FSOUND_Stream_GetTime(stream);
        reads.push_back({now, probeWallMs(), static_cast<double>(clock)});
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
        // The most wall time that can have passed between the two answers.
        stats.maxJumpMs = std::max(stats.maxJumpMs, step - (reads[i].afterMs - reads[i - 1].beforeMs));
    }
    size_t firstMusic = 0;
    while (firstMusic < mixCount && !mixes_[firstMusic].music) ++firstMusic;
    if (firstMusic + 1 >= mixCount) return stats;
    const Mix& first = mixes_[firstMusic];
    const Mix& last = mixes_[mixCount - 1];
    stats.deviceRate = (last.framesBefore - first.framesBefore) / (last.wallMs - first.wallMs) / 44.1;

    // The audible position at a wall time: what the device had taken before
    // its latest buffer, plus how much of that buffer has played.
    size_t k = firstMusic;
    auto audibleAt = [&](double wallMs) {
        while (k + 1 < mixCount && mixes_[k + 1].wallMs <= wallMs) ++k;
        const Mix& mix = mixes_[k];
        const double msPerFrame = 1000.0 / 44100.0;
        return (mix.framesBefore - first.framesBefore) * msPerFrame +
               std::clamp(wallMs - mix.wallMs, 0.0, mix.frames * msPerFrame);
    };
    double sum = 0.0;
    double firstWall = -1.0;
    double lastWall = 0.0;
    for (const Read& read : reads) {
        if (read.beforeMs < first.wallMs + 100.0) continue;
        // Audible positions only grow, so the answer is off by how far it
        // lies outside the positions audible during the read.
        const double low = audibleAt(read.beforeMs);
        const double high = audibleAt(read.afterMs);
        const double error = read.clockMs < low ? read.clockMs - low : read.clockMs > high ? read.clockMs - high : 0.0;
        stats.maxErrorMs = std::max(stats.maxErrorMs, std::fabs(error));
        sum += error;
        ++stats.samples;
        if (firstWall < 0) firstWall = read.beforeMs;
        lastWall = read.afterMs;
    }
    if (stats.samples > 0) {
        stats.meanErrorMs = sum / stats.samples;
        stats.spanMs = lastWall - firstWall;
    }
    return stats;
}

}  // namespace orv::test
