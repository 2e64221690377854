// Placing rendered notes on the buses; see mix_bus.h.
#include "mix_bus.h"

#include "dsp.h"
#include "music_plan.h"

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

// All buses start zero-filled and share one length, so a single frame index fits each of them and
// add() can accumulate with +=. Resizing a bus later would break the clipping, which trusts
// frames_ alone.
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
    // Both sends scale with the channel gain, so turning an instrument down keeps its balance of
    // dry and wet. The reverb send is mono and ignores pan; the echo send below is panned like the
    // dry sound.
    const float rev = channel.reverb * channel.gain;
    const float echo = channel.echo * channel.gain;
    // Clip the note to the buffer once, then run plain loops.
    const std::size_t skip = start < 0 ? std::size_t(-start) : 0;
    // A start of -100 with 300 samples skips 100 and writes 200 from frame 0. This exit must
    // precede the unsigned subtractions below, which would wrap around.
    if (skip >= count || (start >= 0 && std::size_t(start) >= frames_)) {
        return;
    }
    const std::size_t first = start < 0 ? 0 : std::size_t(start);
    const std::size_t n = std::min(count - skip, frames_ - first);
    const float* x = mono + skip;
    float* l = outL.data() + first;
    float* r = outR.data() + first;
    for (std::size_t i = 0; i < n; ++i) {
        l[i] += x[i] * gl;
        r[i] += x[i] * gr;
    }
    if (rev != 0.0f) {
        float* send = reverbSend.data() + first;
        for (std::size_t i = 0; i < n; ++i) {
            send[i] += x[i] * rev;
        }
    }
    if (echo != 0.0f) {
        float* el = echoL.data() + first;
        float* er = echoR.data() + first;
        for (std::size_t i = 0; i < n; ++i) {
            el[i] += x[i] * echo * gl;
            er[i] += x[i] * echo * gr;
        }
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
        // Overlapping pulses keep the deeper value instead of adding up: renderMusic uses 1 - duck
        // as a gain, and a sum above 1 would flip the music's sign.
        duck[at] = std::max(duck[at], v);
    }
}

} // namespace orv::audiogen
