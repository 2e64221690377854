// Percussion synthesis; see drums.h.
#include "drums.h"

#include "dsp.h"
#include "music_plan.h"

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

namespace {
// Renders one percussion sound per call into a buffer that is resized and overwritten, so nothing
// already in it survives. The hits share a pattern: framesFor sets the length, a loop shapes
// oscillators, noise or both with filters and envelopes, and onset removes the step at the start.
// The riser and the rain fade themselves in instead. Phases, filters, envelopes and noise
// generators are locals, so equal arguments give equal samples and calls don't affect each other.
// Filters must be set before they are processed, and each envelope advances once per sample.
constexpr float kRate = float(kSampleRate);

// The extra frame keeps the count at one or more even for zero seconds, so the riser can divide by
// it.
std::size_t framesFor(float seconds) { return std::size_t(seconds * kRate) + 1; }

// Every hit fades in over its first two milliseconds: a struck skin or
// cymbal still takes that long to speak, and a one-sample step would click.
constexpr float kOnsetFrames = 0.002f * kRate;
// Frame 0 has gain 0, so these hits begin on an exact zero whatever the oscillator phase or noise.
float onset(std::size_t i) { return i < std::size_t(kOnsetFrames) ? float(i) / kOnsetFrames : 1.0f; }

// Six square waves at inharmonic ratios: the metallic core of hats and
// cymbals. Plain squares: their aliasing vanishes in the noise they sit in.
class MetalBank {
public:
    explicit MetalBank(float base) {
        static constexpr float kRatios[6] = {1.0f, 1.342f, 1.2312f, 1.6532f, 1.9523f, 2.1523f};
        for (int i = 0; i < 6; ++i) {
            // Steps are in cycles per sample. The highest partial is about 2.15 times the base,
            // far below the sample rate, so a single subtraction in next() is enough to wrap a
            // phase.
            step_[i] = base * kRatios[i] / kRate;
        }
    }
    float next() {
        float x = 0.0f;
        for (int i = 0; i < 6; ++i) {
            phase_[i] += step_[i];
            if (phase_[i] >= 1.0f) {
                phase_[i] -= 1.0f;
            }
            x += phase_[i] < 0.5f ? 1.0f : -1.0f;
        }
        // Six values of ±1 sum to at most ±6, so this scaling keeps the bank within [-1, 1].
        return x * (1.0f / 6.0f);
    }

private:
    float step_[6];
    float phase_[6] = {};
};

// exp(-t / tau) by repeated multiplication, one step per sample.
class Decay {
public:
    explicit Decay(float tau, float start = 1.0f)
        : value_(start), coef_(std::exp(-1.0f / (tau * kRate))) {}
    // Returns the value before decaying it, so the first sample is exactly `start`. Skipping a
    // call stretches the envelope, because time here is counted in calls.
    float next() {
        const float v = value_;
        value_ *= coef_;
        return v;
    }

private:
    float value_, coef_;
};

} // namespace

void renderKick(std::vector<float>& out, float velocity, float decaySeconds, float bodyHz) {
    const std::size_t count = framesFor(decaySeconds * 5.0f);
    out.assign(count, 0.0f);
    float phase = 0.0f;
    // The fixed seed gives every kick the same beater noise; only the three parameters vary the
    // sound.
    Rng rng(7);
    Svf beater;
    beater.set(2000.0f, 0.8f, kRate);
    Decay sweep(0.018f), body(decaySeconds), clickEnv(0.003f, 0.35f);
    for (std::size_t i = 0; i < count; ++i) {
        // A fast sweep from high to the body pitch gives the punch.
        const float f = bodyHz + bodyHz * 3.5f * sweep.next();
        // Frequency is accumulated into phase rather than multiplied by time, which keeps the wave
        // continuous during the sweep. With a 50 Hz body it starts at 225 Hz and is near 114 Hz
        // after 18 ms.
        phase += 2.0f * kPi * f / kRate;
        if (phase > 2.0f * kPi) {
            phase -= 2.0f * kPi;
        }
        const float bodyLevel = body.next();
        // The beater: a short knock around 2 kHz, not a broadband tick.
        beater.process(rng.bipolar());
        const float click = beater.band() * clickEnv.next();
        const float x = fastSin(phase) * bodyLevel + click;
        if (bodyLevel < 3e-3f) {
            out.resize(i);
            break;
        }
        // Velocity is applied after the clipper, so a softer kick is quieter but has the same
        // saturation.
        out[i] = softClip(x * 1.6f) * velocity * onset(i);
    }
}

void renderSnare(std::vector<float>& out, float velocity, float decaySeconds, std::uint32_t seed) {
    const std::size_t count = framesFor(decaySeconds * 5.0f);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Svf noiseFilter;
    noiseFilter.set(3200.0f, 0.7f, kRate);
    // Only the noise follows decaySeconds. The drum tone always fades with a 50 ms time constant,
    // so a long snare gains hiss, not ring.
    Decay bend(0.01f), toneEnv(0.05f), noiseEnv(decaySeconds);
    float p1 = 0.0f, p2 = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // The lower tone starts 40% sharp, at 259 Hz, and settles to 185 Hz within a few
        // hundredths of a second; the upper one stays at 330 Hz.
        p1 += 2.0f * kPi * 185.0f * (1.0f + 0.4f * bend.next()) / kRate;
        p2 += 2.0f * kPi * 330.0f / kRate;
        const float tone = (fastSin(p1) * 0.7f + fastSin(p2) * 0.3f) * toneEnv.next();
        noiseFilter.process(rng.bipolar());
        const float noise = (noiseFilter.band() + noiseFilter.high() * 0.1f) * noiseEnv.next();
        out[i] = (tone * 0.6f + noise * 0.9f) * velocity * onset(i);
    }
}

void renderClap(std::vector<float>& out, float velocity, std::uint32_t seed) {
    const std::size_t count = framesFor(0.5f);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Svf filter;
    filter.set(1300.0f, 1.2f, kRate);
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / kRate;
        // Three quick bursts, then the room tail: several hands, not one.
        float env = 0.0f;
        // Bursts start at 0, 11 and 22 ms. By 60 ms the last has fallen to about 0.002 while the
        // tail is near 0.46, so skipping the loop after that changes nothing.
        if (t < 0.06f) {
            for (int b = 0; b < 3; ++b) {
                const float tb = t - 0.011f * float(b);
                if (tb >= 0.0f) {
                    // The maximum, not the sum, keeps overlapping bursts from piling up: when the
                    // second starts at 1.0, the first is still at about 0.16.
                    env = std::max(env, std::exp(-tb / 0.006f));
                }
            }
        }
        const float tail = t >= 0.022f ? std::exp(-(t - 0.022f) / 0.09f) * 0.7f : 0.0f;
        filter.process(rng.bipolar());
        out[i] = filter.band() * std::max(env, tail) * velocity * 2.2f * onset(i);
    }
}

void renderHat(std::vector<float>& out, float velocity, float decaySeconds, std::uint32_t seed) {
    const std::size_t count = framesFor(decaySeconds * 5.0f);
    out.assign(count, 0.0f);
    Rng rng(seed);
    MetalBank metal(410.0f);
    Svf hp;
    hp.set(7500.0f, 0.8f, kRate);
    Decay env(decaySeconds);
    for (std::size_t i = 0; i < count; ++i) {
        // The squares' fundamentals lie between 410 and about 880 Hz, far below the 7.5 kHz
        // high-pass, so mainly their upper harmonics are heard, blended with the noise.
        hp.process(metal.next() * 0.6f + rng.bipolar() * 0.5f);
        out[i] = hp.high() * env.next() * velocity * onset(i);
    }
}

void renderRim(std::vector<float>& out, float velocity, std::uint32_t seed) {
    const std::size_t count = framesFor(0.12f);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Svf bp;
    bp.set(1700.0f, 6.0f, kRate);
    Decay strike(0.002f), env(0.025f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        phase += 2.0f * kPi * 820.0f / kRate;
        // The 2 ms noise burst excites the narrow filter, which rings on at 1.7 kHz after the
        // burst has gone. The 820 Hz tone passes through the same filter and is reduced by it.
        bp.process(rng.bipolar() * strike.next() + fastSin(phase) * 0.3f);
        out[i] = bp.band() * env.next() * velocity * 2.5f * onset(i);
    }
}

void renderTom(std::vector<float>& out, float velocity, float hz, std::uint32_t seed) {
    const std::size_t count = framesFor(0.9f);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Decay bend(0.04f), body(0.22f), stick(0.004f, 0.3f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // The pitch starts 60% above `hz`: a 100 Hz tom begins at 160 Hz and has dropped to about
        // 122 Hz after 40 ms.
        const float f = hz * (1.0f + 0.6f * bend.next());
        phase += 2.0f * kPi * f / kRate;
        const float x = fastSin(phase) * body.next() + rng.bipolar() * stick.next();
        out[i] = softClip(x * 1.3f) * velocity * onset(i);
    }
}

void renderCrash(std::vector<float>& out, float velocity, float decaySeconds, std::uint32_t seed) {
    const std::size_t count = framesFor(decaySeconds * 4.0f);
    out.assign(count, 0.0f);
    Rng rng(seed);
    // The seed also shifts the metal pitch, by 0 to 36 Hz, so crashes with different seeds can
    // differ in tone as well as in noise.
    MetalBank metal(540.0f + float(seed % 37));
    Svf hp, shimmer;
    hp.set(3800.0f, 0.7f, kRate);
    shimmer.set(9000.0f, 0.9f, kRate);
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / kRate;
        // One noise value feeds both filters. Drawing a second would change the random sequence
        // and so every later sample.
        const float n = rng.bipolar();
        hp.process(metal.next() * 0.5f + n * 0.8f);
        shimmer.process(n);
        // A bright splash over a long washy tail.
        const float env = std::exp(-t / decaySeconds) * 0.75f + std::exp(-t / 0.05f) * 0.6f;
        out[i] = (hp.high() + shimmer.band() * 0.3f) * env * velocity * onset(i);
    }
}

void renderImpact(std::vector<float>& out, float velocity, std::uint32_t seed) {
    const std::size_t count = framesFor(2.0f);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Svf lp;
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / kRate;
        // A sub boom falling from 110 Hz to 55 Hz (A, the key) under a burst
        // of noise that darkens as it dies away.
        const float f = 55.0f + 55.0f * std::exp(-t / 0.09f);
        phase += 2.0f * kPi * f / kRate;
        const float boom = std::sin(phase) * std::exp(-t / 0.3f);
        // Retuning costs a tangent, so it is done every eighth sample. Frame 0 is included,
        // because an Svf that was never set gives no low or band output. The cutoff falls from
        // 7200 Hz towards 200 Hz.
        if (i % 8 == 0) {
            lp.set(200.0f + 7000.0f * std::exp(-t / 0.08f), 0.8f, kRate);
        }
        lp.process(rng.bipolar());
        const float burst = lp.low() * std::exp(-t / 0.25f);
        out[i] = std::tanh((boom * 1.1f + burst * 0.9f) * 1.4f) * velocity * onset(i);
    }
}

void renderRiser(std::vector<float>& out, float velocity, float seconds, std::uint32_t seed) {
    const std::size_t count = framesFor(seconds);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Svf bp;
    for (std::size_t i = 0; i < count; ++i) {
        const float u = float(i) / float(count); // 0 → 1 towards the hit
        if (i % 8 == 0) {
            // Five octaves in equal musical steps: 300 Hz at the start, about 1.7 kHz halfway, and
            // close to 9.6 kHz at the end.
            bp.set(300.0f * std::exp2(u * 5.0f), 2.5f, kRate);
        }
        bp.process(rng.bipolar());
        // Swells in, then stops just short of the hit so the hit stands clear.
        const float env = u * u * (u < 0.97f ? 1.0f : (1.0f - u) / 0.03f);
        out[i] = bp.band() * env * velocity * 1.5f;
    }
}

void renderRain(std::vector<float>& out, float velocity, float seconds, std::uint32_t seed) {
    const std::size_t count = framesFor(seconds);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Svf band;
    band.set(6500.0f, 0.6f, kRate);
    const float fade = 0.5f * kRate;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / kRate;
        // Two slow swells at unrelated rates: the rain comes and goes.
        const float swell = 0.75f + 0.15f * std::sin(2.0f * kPi * 0.13f * t) + 0.1f * std::sin(2.0f * kPi * 0.37f * t + 1.0f);
        // The smallest of the three wins, so a buffer shorter than one second turns round before
        // reaching full level. The swell itself stays between 0.5 and 1.0.
        const float edge = std::min({1.0f, float(i) / fade, float(count - i) / fade});
        band.process(rng.bipolar());
        out[i] = band.band() * swell * edge * velocity;
    }
}

} // namespace orv::audiogen
