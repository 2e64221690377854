// Placing rendered notes on the buses; see mix_bus.h.
#include "mix_bus.h"

#include "dsp.h"
#include "music_plan.h"

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

MixBus::MixBus(std::size_t frames)
    : musicL(frames), musicR(frames), drumsL(frames), drumsR(frames), reverbSend(frames),
      echoL(frames), echoR(frames), duck(frames), frames_(frames) {}

void MixBus::add(const Channel& channel, long start, const float* mono, std::size_t count) {
    float gl = 0.0f, gr = 0.0f;
    panGains(channel.pan, gl, gr);
    gl *= channel.gain;
    gr *= channel.gain;
    std::vector<float>& outL = channel.ducked ? musicL : drumsL;
    std::vector<float>& outR = channel.ducked ? musicR : drumsR;
    const float rev = channel.reverb * channel.gain;
    const float echo = channel.echo * channel.gain;
    for (std::size_t i = 0; i < count; ++i) {
        const long at = start + long(i);
        if (at < 0) {
            continue;
        }
        if (std::size_t(at) >= frames_) {
            break;
        }
        const float x = mono[i];
        outL[at] += x * gl;
        outR[at] += x * gr;
        reverbSend[at] += x * rev;
        echoL[at] += x * echo * gl;
        echoR[at] += x * echo * gr;
    }
}

void MixBus::addDuck(long start, float depth, float seconds) {
    const long length = long(seconds * kSampleRate);
    for (long i = 0; i < length; ++i) {
        const long at = start + i;
        if (at < 0) {
            continue;
        }
        if (std::size_t(at) >= frames_) {
            break;
        }
        // Fast dip, smooth recovery.
        const float t = float(i) / float(length);
        const float v = depth * (1.0f - t) * (1.0f - t);
        duck[at] = std::max(duck[at], v);
    }
}

} // namespace orv::audiogen
