// The player: puts notes, chords, melodies and drum hits on the mix buses
// at beats of the tempo map (or at exact seconds, for accents). It is the
// one place that turns musical time into frames and picks the noise seeds,
// so the arrangement and the patterns only say what plays when.
//
// Rendering a voice is the instruments' and drums' job; mixing down is
// music.cpp's.
#pragma once

#include "mix_bus.h"
#include "patches.h"
#include "score.h"

#include <cstdint>
#include <vector>

namespace orv::audiogen {

class Player {
public:
    explicit Player(MixBus& mix) : mix_(mix) {}

    static long frameAtSeconds(double seconds);
    static long frameAt(double beat);
    static float secondsBetween(double beat0, double beat1);

    // Every pitched note that follows sounds `semitones` higher: each
    // section plays its written material (all in A minor) in a key of its own.
    void setKey(int semitones) { key_ = semitones; }
    int key() const { return key_; }
    // The section's kick: its body is tuned to the tonic or the fifth of
    // the key, whichever lies nearer `bodyHz` (a deep boom near 45 Hz, a
    // punchy knock near 80), its decays are scaled by `decayScale` and its
    // velocities by `level`.
    void setKick(float bodyHz, float decayScale, float level) {
        kickCentreHz_ = bodyHz;
        kickDecayScale_ = decayScale;
        kickLevel_ = level;
    }
    // The level of the section's metal (hats, ride, shaker).
    void setMetal(float level) { metalLevel_ = level; }

    void note(const Instrument& inst, double beat, double lengthBeats, float pitch, float velocity);
    // The four notes of a voicing, fanned out across the stereo field by
    // `spread` either side of the instrument's pan.
    void chord(const Instrument& inst, double beat, double lengthBeats, const Chord& c, float velocity,
               int transpose = 0, float spread = 0.3f);
    // Notes of a written line from `beat`, cut at `untilBeat`.
    void melody(const Instrument& inst, double beat, const MelodyNote* notes, int count, float velocity,
                int transpose = 0, double untilBeat = 1e9);

    // Drums; each kick also pumps the music bus by `duck`.
    void kick(double beat, float velocity, float decay = 0.2f, float duck = 0.5f);
    void snare(double beat, float velocity, float reverb = 0.25f);
    void clap(double beat, float velocity);
    void hat(double beat, float velocity, bool open, float pan = 0.25f);
    void ride(double beat, float velocity);
    void rim(double beat, float velocity, float echo = 0.0f);
    void tom(double beat, float velocity, float hz);
    void shaker(double beat, float velocity, float pan);

    // Effects at exact times.
    void crashAt(double seconds, float velocity);
    void impactAt(double seconds, float velocity);
    // Swells that end at `seconds`, `lengthSeconds` long.
    void riserInto(double seconds, float lengthSeconds, float velocity);
    void reverseCymbalInto(double seconds, float lengthSeconds, float velocity);
    // Rain in the background from one time to another, wide.
    void rainBetween(double fromSeconds, double toSeconds, float velocity);
    // A sidechain dip of the music bus (0..1).
    void duckAt(double seconds, float depth, float lengthSeconds);

    // Places `sound` (mono) on a channel at a frame.
    void place(const Channel& channel, long frame, const std::vector<float>& sound);
    std::vector<float>& scratch() { return scratch_; }
    std::uint32_t nextSeed() { return seed_ = seed_ * 1664525u + 1013904223u; }

private:
    const std::vector<float>& kickSound(float decay);

    struct CachedKick {
        float decay;
        float hz;
        std::vector<float> samples;
    };
    MixBus& mix_;
    std::vector<float> scratch_;
    std::vector<CachedKick> kicks_;
    std::uint32_t seed_ = 12345u;
    int key_ = 0;
    float kickCentreHz_ = 55.0f;
    float kickDecayScale_ = 1.0f;
    float kickLevel_ = 1.0f;
    float metalLevel_ = 1.0f;
};

} // namespace orv::audiogen
