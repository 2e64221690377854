// Mixing and mastering of the track; see music.h.
#include "music.h"

#include "composer.h"
#include "dsp.h"
#include "mix_bus.h"
#include "music_plan.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace orv::audiogen {

namespace {

constexpr float kRate = float(kSampleRate);

// Gain that dips just before each cut, so the hit lands out of a breath of
// near-silence: the ear (and an onset detector) hears the cut exactly there.
void applyBreaths(std::vector<float>& gain) {
    for (const MusicAccent& a : kMusicAccents) {
        if (a.timeMs == 0) {
            continue;
        }
        const long hit = std::lround(a.timeMs / 1000.0 * kRate);
        const long fadeStart = hit - long(0.09f * kRate);
        const long holdStart = hit - long(0.05f * kRate);
        const float floor = a.kind == AccentKind::PartStart ? 0.15f : 0.3f;
        for (long i = std::max(fadeStart, 0L); i < hit && std::size_t(i) < gain.size(); ++i) {
            float g = floor;
            if (i < holdStart) {
                const float u = float(i - fadeStart) / float(holdStart - fadeStart);
                g = 1.0f + (floor - 1.0f) * u;
            }
            gain[i] = std::min(gain[i], g);
        }
    }
}

// The end: everything has faded to silence by kMusicEndMs.
void applyEndFade(std::vector<float>& gain) {
    const long start = std::lround(193.6 * kRate);
    const long end = std::lround((kMusicEndMs - 100) / 1000.0 * kRate);
    for (std::size_t i = std::size_t(start); i < gain.size(); ++i) {
        const float u = std::min(1.0f, float(long(i) - start) / float(end - start));
        const float g = (1.0f - u) * (1.0f - u);
        gain[i] = std::min(gain[i], g);
    }
}

} // namespace

void limitPeaks(std::vector<float>& stereo, float ceiling, int lookahead, float releaseSeconds) {
    const std::size_t frames = stereo.size() / 2;
    if (frames == 0 || lookahead < 1) {
        return;
    }
    const std::size_t window = std::size_t(lookahead);
    // Required gain per frame, then its minimum over the window that ends at
    // each frame (a monotonic queue keeps this linear).
    std::vector<float> need(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
        need[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    std::vector<float> held(frames + window);
    std::deque<std::size_t> queue;
    const float releaseStep = 1.0f / (releaseSeconds * kRate);
    float recovering = 1.0f;
    for (std::size_t j = 0; j < frames + window; ++j) {
        if (j < frames) {
            while (!queue.empty() && need[queue.back()] >= need[j]) {
                queue.pop_back();
            }
            queue.push_back(j);
        }
        while (!queue.empty() && queue.front() + window <= j) {
            queue.pop_front();
        }
        const float m = queue.empty() ? 1.0f : need[queue.front()];
        // Never above the window minimum (so the bound below holds), and
        // climbing back slowly after a peak.
        recovering = std::min(m, recovering + releaseStep);
        held[j] = recovering;
    }
    // The gain for frame n averages held[n .. n + window - 1]; each of those
    // windows contains n, so the average never exceeds need[n].
    double sum = 0.0;
    for (std::size_t j = 0; j < window; ++j) {
        sum += held[j];
    }
    for (std::size_t n = 0; n < frames; ++n) {
        const float g = float(sum / double(window));
        stereo[2 * n] *= std::min(g, need[n]);
        stereo[2 * n + 1] *= std::min(g, need[n]);
        sum += held[n + window] - held[n];
    }
}

std::vector<float> renderMusic(float ceiling) {
    const std::size_t frames = std::size_t(std::lround(kMusicLengthMs / 1000.0 * kRate));
    MixBus mix(frames);
    composeMusic(mix);

    std::vector<float> gain(frames, 1.0f);
    applyBreaths(gain);
    applyEndFade(gain);

    Reverb reverb(0.86f, 0.45f, kRate);
    PingPongDelay echo(0.3f, 0.42f, 2800.0f, kRate);
    OnePole dcL, dcR;
    dcL.setLowpass(22.0f, kRate);
    dcR.setLowpass(22.0f, kRate);
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        float revL = 0.0f, revR = 0.0f, echoL = 0.0f, echoR = 0.0f;
        reverb.process(mix.reverbSend[i], revL, revR);
        echo.process(mix.echoL[i], mix.echoR[i], echoL, echoR);
        const float pump = 1.0f - mix.duck[i];
        float l = mix.musicL[i] * pump + mix.drumsL[i] + echoL * 0.55f * pump + revL * 0.9f;
        float r = mix.musicR[i] * pump + mix.drumsR[i] + echoR * 0.55f * pump + revR * 0.9f;
        // Remove rumble and DC, then a gentle glue saturation.
        l = dcL.highpass(l) * gain[i];
        r = dcR.highpass(r) * gain[i];
        out[2 * i] = softClip(l * 0.9f) / 0.9f;
        out[2 * i + 1] = softClip(r * 0.9f) / 0.9f;
    }
    limitPeaks(out, ceiling, int(0.003f * kRate), 0.12f);
    return out;
}

} // namespace orv::audiogen
