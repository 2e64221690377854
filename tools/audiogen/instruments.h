// Tonal voices of the synthesizer: subtractive voices (two oscillators, a
// sub, a state-variable filter with its own envelope, vibrato), FM voices
// (electric piano, bells, mallets) and a few special sounds (bubbles, pops).
// Each renders one note into a mono buffer that it sizes to fit the note and
// its release; placing the note in the mix is the caller's job.
#pragma once

#include "dsp.h"

#include <cstdint>
#include <vector>

namespace orv::audiogen {

struct SubtractivePatch {
    Wave wave1 = Wave::Saw;
    Wave wave2 = Wave::Saw;
    float detuneCents = 7.0f;  // second oscillator against the first
    float osc2Level = 0.7f;
    float subLevel = 0.0f;     // sine an octave down
    float cutoffHz = 1200.0f;
    float highpassHz = 0.0f;   // removes lows the part does not need (0: none)
    float filterEnvAmount = 2.0f; // cutoff × (1 + amount × envelope)
    float filterDecay = 0.2f;
    float resonance = 0.9f;    // filter Q
    float attack = 0.005f, decay = 0.2f, sustain = 0.6f, release = 0.15f;
    float vibratoHz = 0.0f, vibratoCents = 0.0f;
    float drive = 1.0f;        // tanh saturation before the filter
    float noiseLevel = 0.0f;
    float slideFromSemis = 0.0f; // starts that many semitones off and glides in
    float lfoHz = 0.0f;          // cutoff wobble: × 2^(lfoOctaves × sin)
    float lfoOctaves = 0.0f;
};

struct FmPatch {
    float ratio = 1.0f;        // modulator frequency / carrier frequency
    float index = 2.0f;        // modulation depth at the attack
    float indexDecay = 0.3f;   // seconds for the depth to fall by 1/e
    float attack = 0.002f;
    float decay = 1.0f;        // amplitude 1/e time while held
    float release = 0.2f;
    float partial2Ratio = 0.0f; // optional extra sine partial
    float partial2Level = 0.0f;
    float partial2Decay = 0.1f;
    float tremoloHz = 0.0f, tremoloDepth = 0.0f;
};

// Render a note of `gateSeconds` at `hz`, peak near `velocity`.
void renderSubtractive(std::vector<float>& out, const SubtractivePatch& patch, float hz,
                       float velocity, float gateSeconds, std::uint32_t seed);
void renderFm(std::vector<float>& out, const FmPatch& patch, float hz, float velocity,
              float gateSeconds);
// A liquid "bloop": a sine whose pitch rises quickly as it fades.
void renderBubble(std::vector<float>& out, float hz, float velocity, float seconds);
// A plastic pop: a short body with a falling pitch and a click.
void renderPop(std::vector<float>& out, float hz, float velocity, std::uint32_t seed);

} // namespace orv::audiogen
