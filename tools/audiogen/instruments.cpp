// Tonal voices; see instruments.h.
#include "instruments.h"

#include "music_plan.h"

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

namespace {
// Turns a patch, a pitch and a velocity into the samples of one note. Each renderer clears and
// sizes the buffer it is given, then fills it in one pass, carrying oscillator phases and decaying
// envelopes from sample to sample. The two patch-driven voices reserve room for the longest
// release and cut the buffer once the note has faded, while the bubble and the pop have fixed
// lengths. Randomness comes only from the caller's seed, so equal arguments give equal notes.
constexpr float kRate = float(kSampleRate);
// Filter coefficients are refreshed this often, not every sample.
constexpr int kControlInterval = 8;
} // namespace

void renderSubtractive(std::vector<float>& out, const SubtractivePatch& p, float hz,
                       float velocity, float gateSeconds, std::uint32_t seed) {
    const std::size_t count = std::size_t((gateSeconds + p.release * 7.0f + 0.01f) * kRate);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Oscillator o1, o2, sub;
    // Both start phases and the noise come from this one generator, so the order of the draws is
    // part of the sound: swapping or adding one changes every seeded note.
    o1.reset(rng.unit());
    o2.reset(rng.unit());
    Adsr amp(p.attack, p.decay, p.sustain, p.release, gateSeconds, kRate);
    Svf filter, highpass;
    if (p.highpassHz > 0.0f) {
        highpass.set(p.highpassHz, 0.7f, kRate);
    }
    // Cents to a frequency ratio, 1200 to the octave: 7 cents give about 1.00405, so 440 Hz is
    // paired with roughly 441.8 Hz and the two beat slowly.
    const float detune = std::exp2(p.detuneCents / 1200.0f);
    // Both factors are applied once per control step, so their exponents cover kControlInterval
    // samples. Applied per sample, they would decay eight times too fast.
    const float filterCoef = std::exp(-float(kControlInterval) / (p.filterDecay * kRate));
    const float slideCoef = std::exp(-float(kControlInterval) / (0.03f * kRate));
    float filterEnv = 1.0f;
    float slide = p.slideFromSemis;
    float vibPhase = 0.0f;
    // Dividing by the sum of the levels keeps the mix from growing with each added source, so
    // drive acts alike on thin and rich patches. The default patch gets 1 / 1.7, about 0.59.
    const float norm = 1.0f / (1.0f + p.osc2Level + p.subLevel + p.noiseLevel);
    float f = hz;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kControlInterval == 0) {
            // Pitch and filter move at control rate: smooth enough, far cheaper.
            f = hz;
            if (p.vibratoCents > 0.0f) {
                // Vibrato fades in over the first half second.
                const float depth = std::min(float(i) / (0.5f * kRate), 1.0f) * p.vibratoCents;
                f *= std::exp2(depth * std::sin(vibPhase) / 1200.0f);
                vibPhase += 2.0f * kPi * p.vibratoHz * kControlInterval / kRate;
            }
            if (slide != 0.0f) {
                // A slide from -12 semitones starts at half the pitch; after 30 ms the offset has
                // shrunk to -12 / e, about -4.4 semitones.
                f *= std::exp2(slide / 12.0f);
                slide *= slideCoef;
            }
            // With the default patch the cutoff opens at 1200 * (1 + 2) = 3600 Hz and falls
            // towards 1200 Hz.
            float cutoff = p.cutoffHz * (1.0f + p.filterEnvAmount * filterEnv);
            if (p.lfoOctaves > 0.0f) {
                // Starts at the bottom of the wobble so each note opens up.
                const float lfo = -std::cos(2.0f * kPi * p.lfoHz * float(i) / kRate);
                cutoff *= std::exp2(p.lfoOctaves * lfo);
            }
            filter.set(cutoff, p.resonance, kRate);
            filterEnv *= filterCoef;
        }
        float x = o1.next(p.wave1, f, kRate) + p.osc2Level * o2.next(p.wave2, f * detune, kRate);
        if (p.subLevel > 0.0f) {
            x += p.subLevel * sub.next(Wave::Sine, f * 0.5f, kRate);
        }
        if (p.noiseLevel > 0.0f) {
            x += p.noiseLevel * rng.bipolar();
        }
        x *= norm;
        if (p.drive != 1.0f) {
            // Dividing by the clipped drive maps an input of 1 back to 1, so more drive adds
            // saturation without raising the peak.
            x = softClip(x * p.drive) / softClip(p.drive);
        }
        filter.process(x);
        float y = filter.low();
        if (p.highpassHz > 0.0f) {
            highpass.process(y);
            y = highpass.high();
        }
        const float a = amp.next();
        out[i] = y * a * velocity;
        if (amp.finished()) {
            out.resize(i + 1);
            break;
        }
    }
}

void renderFm(std::vector<float>& out, const FmPatch& p, float hz, float velocity,
              float gateSeconds) {
    const std::size_t count = std::size_t((gateSeconds + p.release * 7.0f + 0.01f) * kRate);
    out.assign(count, 0.0f);
    const std::size_t gate = std::size_t(gateSeconds * kRate);
    float carrier = 0.0f, modulator = 0.0f, partial = 0.0f, trem = 0.0f;
    const float dc = 2.0f * kPi * hz / kRate;
    // The modulator follows the carrier by a fixed ratio, so the timbre keeps its character at
    // every pitch.
    const float dm = dc * p.ratio;
    const float dp = dc * p.partial2Ratio;
    const float indexCoef = std::exp(-1.0f / (p.indexDecay * kRate));
    const float decayCoef = std::exp(-1.0f / (p.decay * kRate));
    const float releaseCoef = std::exp(-1.0f / (p.release * kRate));
    const float partialCoef = std::exp(-1.0f / (p.partial2Decay * kRate));
    // The attack lasts at least one sample, which also avoids a division by zero when it is 0.
    const float attackStep = 1.0f / std::max(p.attack * kRate, 1.0f);
    float index = p.index, env = 0.0f, level = 1.0f, partialEnv = p.partial2Level;
    for (std::size_t i = 0; i < count; ++i) {
        env = std::min(env + attackStep, 1.0f);
        // Release goes on from the level reached while held, so the end of the gate makes no jump.
        level *= i < gate ? decayCoef : releaseCoef;
        float x = fastSin(carrier + index * fastSin(modulator));
        if (p.partial2Level > 0.0f) {
            x += partialEnv * fastSin(partial);
            partialEnv *= partialCoef;
            partial += dp;
        }
        if (p.tremoloDepth > 0.0f) {
            x *= 1.0f - p.tremoloDepth * (0.5f + 0.5f * fastSin(trem));
            trem += 2.0f * kPi * p.tremoloHz / kRate;
        }
        carrier += dc;
        modulator += dm;
        // Keep phases small so float precision does not detune long notes.
        if (carrier > 2.0f * kPi) carrier -= 2.0f * kPi;
        if (modulator > 2.0f * kPi) modulator -= 2.0f * kPi;
        if (partial > 2.0f * kPi) partial -= 2.0f * kPi;
        index *= indexCoef;
        out[i] = x * env * level * velocity;
        // About -50 dB. Even from full level the release gets here in 5.8 time constants, within
        // the seven reserved above.
        if (level < 3e-3f) {
            out.resize(i + 1);
            break;
        }
    }
}

void renderBubble(std::vector<float>& out, float hz, float velocity, float seconds) {
    const std::size_t count = std::size_t(seconds * kRate);
    out.assign(count, 0.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / kRate;
        const float rise = 1.0f + 1.4f * (1.0f - std::exp(-t / (seconds * 0.35f)));
        const float env = std::min(t / 0.004f, 1.0f) * std::exp(-t / (seconds * 0.3f));
        // The pitch moves, so phase is summed step by step; hz * rise * t would give the wrong
        // frequency. A 400 Hz bubble climbs to about 928 Hz by its end.
        phase += 2.0f * kPi * hz * rise / kRate;
        out[i] = std::sin(phase) * env * velocity;
    }
}

void renderPop(std::vector<float>& out, float hz, float velocity, std::uint32_t seed) {
    const std::size_t count = std::size_t(0.25f * kRate);
    out.assign(count, 0.0f);
    Rng rng(seed);
    Svf click;
    click.set(3500.0f, 1.5f, kRate);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / kRate;
        // Starts at 2.5 times the pitch and drops fast: for 200 Hz, 500 Hz at first and about 310
        // Hz after 12 ms.
        const float f = hz * (1.0f + 1.5f * std::exp(-t / 0.012f));
        phase += 2.0f * kPi * f / kRate;
        const float body = std::sin(phase) * std::exp(-t / 0.06f);
        click.process(rng.bipolar());
        const float snap = click.band() * std::exp(-t / 0.004f);
        // A millisecond's fade-in: the snap without the one-sample step.
        const float onset = std::min(t / 0.001f, 1.0f);
        out[i] = (body * 0.8f + snap * 0.9f) * velocity * onset;
    }
}

} // namespace orv::audiogen
