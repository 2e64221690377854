// Instrument presets; see patches.h.
#include "patches.h"

namespace orv::audiogen {

// Slow attack and release let one chord melt into the next instead of striking. Fields not set
// here, the two waves among them, keep the defaults of SubtractivePatch, so a change to those
// defaults alters this sound too.
SubtractivePatch padPatch(float cutoff) {
    SubtractivePatch p;
    p.detuneCents = 9.0f;
    p.osc2Level = 0.9f;
    p.cutoffHz = cutoff;
    p.highpassHz = 170.0f;
    p.filterEnvAmount = 0.6f;
    p.filterDecay = 1.5f;
    p.resonance = 0.7f;
    p.attack = 0.6f;
    p.decay = 1.0f;
    p.sustain = 0.8f;
    p.release = 0.8f;
    p.vibratoHz = 4.5f;
    p.vibratoCents = 4.0f;
    return p;
}

// The caller shapes only the filter sweep: `decay` goes to filterDecay, while the loudness
// envelope keeps its fixed decay of 0.3. Neither bass preset sets highpassHz; the pad, lead, stab
// and arp cut from 170 Hz or higher, which leaves the bottom to the basses.
SubtractivePatch bassPatch(float cutoff, float envAmount, float decay) {
    SubtractivePatch p;
    p.wave1 = Wave::Saw;
    p.wave2 = Wave::Square;
    p.detuneCents = 3.0f;
    p.osc2Level = 0.5f;
    p.subLevel = 0.9f;
    p.cutoffHz = cutoff;
    p.filterEnvAmount = envAmount;
    p.filterDecay = decay;
    p.resonance = 1.1f;
    p.attack = 0.003f;
    p.decay = 0.3f;
    p.sustain = 0.7f;
    p.release = 0.05f;
    p.drive = 1.6f;
    return p;
}

SubtractivePatch subBassPatch() {
    SubtractivePatch p;
    // A sine for the weight and a softened saw whose harmonics carry the
    // line on speakers that cannot play the fundamental.
    p.wave1 = Wave::Saw;
    p.wave2 = Wave::Sine;
    // Two oscillators slightly apart would beat against each other, which at bass pitch is heard
    // as an unsteady level.
    p.detuneCents = 0.0f;
    p.osc2Level = 1.0f;
    p.cutoffHz = 700.0f;
    p.drive = 1.3f;
    p.filterEnvAmount = 0.5f;
    p.resonance = 0.7f;
    p.attack = 0.005f;
    p.decay = 0.5f;
    p.sustain = 0.8f;
    p.release = 0.08f;
    return p;
}

SubtractivePatch leadPatch(float cutoff) {
    SubtractivePatch p;
    p.detuneCents = 11.0f;
    p.osc2Level = 0.8f;
    p.cutoffHz = cutoff;
    p.highpassHz = 220.0f;
    p.filterEnvAmount = 1.5f;
    p.filterDecay = 0.25f;
    p.resonance = 1.3f;
    p.attack = 0.01f;
    p.decay = 0.4f;
    p.sustain = 0.75f;
    p.release = 0.15f;
    p.vibratoHz = 5.5f;
    p.vibratoCents = 14.0f;
    p.slideFromSemis = -0.6f;
    return p;
}

SubtractivePatch stabPatch(float cutoff) {
    SubtractivePatch p;
    p.detuneCents = 8.0f;
    p.osc2Level = 0.8f;
    p.cutoffHz = cutoff;
    p.highpassHz = 200.0f;
    p.filterEnvAmount = 3.0f;
    p.filterDecay = 0.06f;
    p.resonance = 1.6f;
    p.attack = 0.004f;
    p.decay = 0.12f;
    // With no sustain the sound dies after its attack and decay even while the note is held, so a
    // longer gate does not lengthen a stab.
    p.sustain = 0.0f;
    p.release = 0.08f;
    return p;
}

SubtractivePatch arpPatch(float cutoff) {
    SubtractivePatch p;
    p.wave1 = Wave::Square;
    p.wave2 = Wave::Saw;
    p.detuneCents = 5.0f;
    p.osc2Level = 0.3f;
    p.cutoffHz = cutoff;
    p.highpassHz = 250.0f;
    p.filterEnvAmount = 2.5f;
    p.filterDecay = 0.05f;
    // The strongest resonance of the subtractive presets; with the fast filter decay it gives each
    // note a plucked edge.
    p.resonance = 2.5f;
    p.attack = 0.003f;
    p.decay = 0.1f;
    p.sustain = 0.2f;
    p.release = 0.05f;
    return p;
}

FmPatch malletPatch() {
    FmPatch p;
    p.ratio = 1.0f;
    p.index = 1.2f;
    p.attack = 0.003f;
    p.indexDecay = 0.03f;
    p.decay = 0.35f;
    p.release = 0.1f;
    // Just below the fourth harmonic, so it does not fuse with the note: over 440 Hz it lies near
    // 1729 Hz. Its short decay confines it to the strike.
    p.partial2Ratio = 3.93f;
    p.partial2Level = 0.35f;
    p.partial2Decay = 0.04f;
    return p;
}

FmPatch bellPatch() {
    FmPatch p;
    // A ratio that is not a whole number puts the FM sidebands off the harmonic series, which is
    // what makes the tone bell-like.
    p.ratio = 3.5f;
    p.index = 2.2f;
    p.attack = 0.006f;
    p.indexDecay = 0.6f;
    p.decay = 2.2f;
    p.release = 1.2f;
    return p;
}

FmPatch epianoPatch() {
    FmPatch p;
    p.ratio = 1.0f;
    p.index = 1.6f;
    p.indexDecay = 0.25f;
    p.decay = 1.4f;
    p.release = 0.25f;
    // A high partial that decays almost at once, heard as a tick on the attack over the longer
    // body.
    p.partial2Ratio = 14.0f;
    p.partial2Level = 0.15f;
    p.partial2Decay = 0.015f;
    p.tremoloHz = 4.0f;
    p.tremoloDepth = 0.25f;
    return p;
}

} // namespace orv::audiogen
