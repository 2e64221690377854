// The arrangement of the track; see composer.h.
#include "composer.h"

#include "drums.h"
#include "instruments.h"
#include "music_plan.h"
#include "patches.h"
#include "score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace orv::audiogen {

namespace {

// ---- The player -----------------------------------------------------------

class Composer {
public:
    explicit Composer(MixBus& mix) : mix_(mix) {}

    void compose();

private:
    static long frameAtSeconds(double seconds) { return std::lround(seconds * kSampleRate); }
    static long frameAt(double beat) { return frameAtSeconds(beatToSeconds(beat)); }
    static float secondsBetween(double beat0, double beat1) {
        return float(beatToSeconds(beat1) - beatToSeconds(beat0));
    }
    std::uint32_t nextSeed() { return seed_ = seed_ * 1664525u + 1013904223u; }

    void place(const Channel& channel, long frame) {
        mix_.add(channel, frame, scratch_.data(), scratch_.size());
    }
    void note(const Instrument& inst, double beat, double lengthBeats, float pitch, float velocity);
    void chord(const Instrument& inst, double beat, double lengthBeats, const Chord& c,
               float velocity, int transpose = 0);
    void melody(const Instrument& inst, double beat, const MelodyNote* notes, int count,
                float velocity, int transpose = 0, double untilBeat = 1e9);

    void kick(double beat, float velocity, float decay = 0.28f, float hz = 48.0f, float duck = 0.55f);
    void snare(double beat, float velocity, float reverb = 0.25f);
    void clap(double beat, float velocity);
    void hat(double beat, float velocity, bool open, float pan = 0.25f);
    void rim(double beat, float velocity, float echo = 0.0f);
    void tom(double beat, float velocity, float hz);
    void crashAt(double seconds, float velocity);
    void impactAt(double seconds, float velocity);
    void riserInto(double seconds, float lengthSeconds, float velocity);
    void snareBuild(double fromBeat, double toBeat, float fromVelocity, float toVelocity);

    void accents();
    void boardGame(int first, int beats);
    void nightAlley(int first, int beats);
    void hallOpen(int first, int beats);
    void hallGroove(int first, int beats);
    void carDrive(int section, int first, int beats);
    void controlRoom(int first, int beats);
    void closer(int first, int beats);
    void liquid(int section, int first, int beats);
    void pop(int first, int beats);
    void deskLamp(int section, int first, int beats);
    void finale(int first, int beats);

    // Drum kits that several sections share.
    void fourOnTheFloor(int first, int beats, float energy, bool clapOnBackbeat);

    struct CachedKick {
        float decay, hz;
        std::vector<float> samples;
    };
    const std::vector<float>& kickSound(float decay, float hz);

    MixBus& mix_;
    std::vector<float> scratch_;
    std::vector<CachedKick> kicks_;
    std::uint32_t seed_ = 12345u;
};

void Composer::note(const Instrument& inst, double beat, double lengthBeats, float pitch,
                    float velocity) {
    const float gate = secondsBetween(beat, beat + lengthBeats);
    const float hz = midiToHz(pitch);
    if (inst.engine == Engine::Subtractive) {
        renderSubtractive(scratch_, inst.sub, hz, velocity, gate, nextSeed());
    } else {
        renderFm(scratch_, inst.fm, hz, velocity, gate);
    }
    place(inst.channel, frameAt(beat));
}

void Composer::chord(const Instrument& inst, double beat, double lengthBeats, const Chord& c,
                     float velocity, int transpose) {
    for (int i = 0; i < 4; ++i) {
        Instrument voice = inst;
        // Spread the voicing across the stereo field.
        voice.channel.pan = std::clamp(inst.channel.pan + (float(i) - 1.5f) * 0.3f, -1.0f, 1.0f);
        note(voice, beat, lengthBeats, float(c.notes[i] + transpose), velocity * 0.5f);
    }
}

void Composer::melody(const Instrument& inst, double beat, const MelodyNote* notes, int count,
                      float velocity, int transpose, double untilBeat) {
    for (int i = 0; i < count; ++i) {
        const double at = beat + notes[i].beat;
        if (at >= untilBeat) {
            break;
        }
        const double length = std::min<double>(notes[i].length * 0.92, untilBeat - at);
        // Longer notes lean in a little harder.
        note(inst, at, length, float(notes[i].pitch + transpose),
             velocity * (notes[i].length >= 1.0f ? 1.0f : 0.85f));
    }
}

const std::vector<float>& Composer::kickSound(float decay, float hz) {
    for (const CachedKick& k : kicks_) {
        if (k.decay == decay && k.hz == hz) {
            return k.samples;
        }
    }
    CachedKick k{decay, hz, {}};
    renderKick(k.samples, 1.0f, decay, hz);
    kicks_.push_back(std::move(k));
    return kicks_.back().samples;
}

void Composer::kick(double beat, float velocity, float decay, float hz, float duck) {
    // A kick's sound depends only on its decay and pitch, so each kind is
    // rendered once and placed at the velocity asked for.
    const std::vector<float>& sound = kickSound(decay, hz);
    mix_.add({0.95f * velocity, 0.0f, 0.02f, 0.0f, false}, frameAt(beat), sound.data(), sound.size());
    mix_.addDuck(frameAt(beat), duck, 0.28f);
}

void Composer::snare(double beat, float velocity, float reverb) {
    renderSnare(scratch_, velocity, 0.16f, nextSeed());
    place({0.55f, 0.05f, reverb, 0.0f, false}, frameAt(beat));
}

void Composer::clap(double beat, float velocity) {
    renderClap(scratch_, velocity, nextSeed());
    place({0.5f, -0.05f, 0.3f, 0.0f, false}, frameAt(beat));
}

void Composer::hat(double beat, float velocity, bool open, float pan) {
    renderHat(scratch_, velocity, open ? 0.16f : 0.035f, nextSeed());
    place({0.32f, pan, 0.05f, 0.0f, false}, frameAt(beat));
}

void Composer::rim(double beat, float velocity, float echo) {
    renderRim(scratch_, velocity, nextSeed());
    place({0.35f, -0.3f, 0.15f, echo, false}, frameAt(beat));
}

void Composer::tom(double beat, float velocity, float hz) {
    renderTom(scratch_, velocity, hz, nextSeed());
    place({0.6f, (hz - 110.0f) / 120.0f, 0.35f, 0.0f, false}, frameAt(beat));
}

void Composer::crashAt(double seconds, float velocity) {
    // Two different noises left and right make the cymbal wide.
    renderCrash(scratch_, velocity, 0.8f, nextSeed());
    place({0.3f, -0.7f, 0.2f, 0.0f, false}, frameAtSeconds(seconds));
    renderCrash(scratch_, velocity, 0.8f, nextSeed());
    place({0.3f, 0.7f, 0.2f, 0.0f, false}, frameAtSeconds(seconds));
}

void Composer::impactAt(double seconds, float velocity) {
    renderImpact(scratch_, velocity, nextSeed());
    place({0.8f, 0.0f, 0.25f, 0.0f, false}, frameAtSeconds(seconds));
    mix_.addDuck(frameAtSeconds(seconds), 0.8f, 0.6f);
}

void Composer::riserInto(double seconds, float lengthSeconds, float velocity) {
    renderRiser(scratch_, velocity, lengthSeconds, nextSeed());
    place({0.35f, 0.0f, 0.4f, 0.0f, false}, frameAtSeconds(seconds - lengthSeconds));
}

void Composer::snareBuild(double fromBeat, double toBeat, float fromVelocity, float toVelocity) {
    // Eighths, then sixteenths for the last beat, swelling towards the hit.
    double b = fromBeat;
    while (b < toBeat - 1e-6) {
        const float u = float((b - fromBeat) / (toBeat - fromBeat));
        snare(b, fromVelocity + (toVelocity - fromVelocity) * u, 0.15f);
        b += (toBeat - b) > 1.0 ? 0.5 : 0.25;
    }
}

void Composer::fourOnTheFloor(int first, int beats, float energy, bool clapOnBackbeat) {
    for (int b = 0; b < beats; ++b) {
        const double beat = first + b;
        kick(beat, 0.9f * energy);
        if (b % 2 == 1) {
            if (clapOnBackbeat) {
                clap(beat, 0.8f * energy);
            } else {
                snare(beat, 0.75f * energy);
            }
        }
        hat(beat + 0.5, 0.6f * energy, true);
        hat(beat + 0.25, 0.28f * energy, false, -0.2f);
        hat(beat + 0.75, 0.34f * energy, false, 0.3f);
    }
}

// ---- Accents ----------------------------------------------------------------

void Composer::accents() {
    for (const MusicAccent& a : kMusicAccents) {
        const double t = a.timeMs / 1000.0;
        switch (a.kind) {
        case AccentKind::PartStart:
            if (a.timeMs == 0) {
                // The opening: a soft, deep bloom rather than a bang.
                impactAt(t, 0.45f);
                crashAt(t, 0.25f);
            } else {
                impactAt(t, 0.85f);
                crashAt(t, 0.9f);
                renderKick(scratch_, 1.0f, 0.35f, 46.0f);
                place({0.9f, 0.0f, 0.05f, 0.0f, false}, frameAtSeconds(t));
            }
            break;
        case AccentKind::FlashRoll:
            // A flam of toms and snare that starts the fade to white, rolling
            // into the cut.
            renderSnare(scratch_, 1.0f, 0.12f, nextSeed());
            place({0.7f, 0.0f, 0.2f, 0.0f, false}, frameAtSeconds(t));
            renderTom(scratch_, 1.0f, 90.0f, nextSeed());
            place({0.7f, -0.2f, 0.3f, 0.0f, false}, frameAtSeconds(t));
            for (int i = 1; i < 4; ++i) {
                renderSnare(scratch_, 0.55f + 0.1f * float(i), 0.08f, nextSeed());
                place({0.55f, 0.1f, 0.2f, 0.0f, false}, frameAtSeconds(t + 0.06 * i));
            }
            mix_.addDuck(frameAtSeconds(t), 0.7f, 0.24f);
            break;
        case AccentKind::FlashRiser:
            impactAt(t, 0.8f);
            crashAt(t, 0.5f);
            break;
        }
    }
}

// ---- Sections -------------------------------------------------------------

void Composer::boardGame(int first, int beats) {
    static constexpr Chord kProgression[4] = {kAm9, kFmaj7, kC, kG};
    const Instrument mallet = fm(malletPatch(), {0.5f, 0.0f, 0.3f, 0.18f, true});
    const Instrument pad = subtractive(padPatch(700.0f), {0.18f, 0.0f, 0.5f, 0.0f, true});
    SubtractivePatch bassP = subBassPatch();
    const Instrument bass = subtractive(bassP, {0.55f, 0.0f, 0.0f, 0.0f, true});
    const Instrument bell = fm(bellPatch(), {0.22f, 0.2f, 0.45f, 0.25f, true});
    static constexpr int kArp[8] = {0, 2, 1, 3, 2, 1, 3, 2};
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const Chord& c = kProgression[bar % 4];
        const float grow = std::min(1.0f, 0.55f + bar * 0.03f);
        for (int i = 0; i < 8; ++i) {
            const int n = c.notes[kArp[i]] + 12;
            Instrument m = mallet;
            m.channel.pan = (i % 2 == 0) ? -0.3f : 0.3f;
            note(m, b0 + i * 0.5, 0.4, float(n), (i % 2 == 0 ? 0.5f : 0.38f) * grow);
        }
        chord(pad, b0, 4.0, c, bar < 2 ? 0.6f : 0.9f);
        if (bar >= 4) {
            note(bass, b0, 1.4, float(c.bass), 0.75f);
            note(bass, b0 + 1.5, 0.4, float(c.bass), 0.5f);
            note(bass, b0 + 2.0, 1.4, float(c.bass + 7), 0.6f);
            note(bass, b0 + 3.5, 0.4, float(c.bass + 12), 0.45f);
        }
        if (bar >= 8) {
            kick(b0, 0.55f, 0.25f, 52.0f, 0.3f);
            kick(b0 + 2.0, 0.5f, 0.25f, 52.0f, 0.3f);
            if (bar % 2 == 1) {
                kick(b0 + 2.5, 0.35f, 0.2f, 52.0f, 0.2f);
            }
            rim(b0 + 1.0, 0.5f, 0.2f);
            rim(b0 + 3.0, 0.5f, 0.2f);
            for (int s = 0; s < 8; ++s) {
                hat(b0 + s * 0.5 + 0.5, s % 2 ? 0.22f : 0.15f, false);
            }
        }
    }
    melody(bell, first + 48, kToyTune, int(std::size(kToyTune)), 0.7f, 0, first + beats);
    // A rising swell hands over to the night.
    riserInto(kMusicSections[1].startMs / 1000.0, 1.6f, 0.35f);
}

void Composer::nightAlley(int first, int beats) {
    static constexpr Chord kProgression[4] = {kAm9, kAm9, kFmaj7, kEm7};
    const Instrument stab = subtractive(stabPatch(650.0f), {0.42f, 0.15f, 0.35f, 0.55f, true});
    const Instrument pad = subtractive(padPatch(420.0f), {0.14f, 0.0f, 0.6f, 0.0f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.75f, 0.0f, 0.0f, 0.0f, true});
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const int inBar = std::min(4, beats - bar * 4);
        const Chord& c = kProgression[bar % 4];
        const bool last = bar * 4 + 4 >= beats;
        for (int b = 0; b < inBar; ++b) {
            const double beat = b0 + b;
            kick(beat, bar == 0 && b == 0 ? 0.0f : 0.75f, 0.32f, 44.0f, 0.5f);
            if (b % 2 == 1) {
                rim(beat, 0.55f, 0.35f);
            }
            for (int s = 0; s < 4; ++s) {
                hat(beat + s * 0.25, s == 2 ? 0.42f : 0.16f, s == 2 && b == 3, 0.35f);
            }
        }
        if (!last) {
            chord(stab, b0 + 0.5, 0.3, c, 0.9f);
            chord(stab, b0 + 2.5, 0.3, c, 0.7f);
        }
        chord(pad, b0, inBar, c, 0.8f, -12);
        note(bass, b0, 0.75, float(c.bass - 12), 0.9f);
        note(bass, b0 + 1.5, 0.45, float(c.bass - 12), 0.7f);
        note(bass, b0 + 2.5, 0.75, float(c.bass), 0.6f);
        if (inBar == 4) {
            note(bass, b0 + 3.5, 0.4, float(c.bass - 5), 0.6f);
        }
    }
    // The alley dissolves into static.
    riserInto(kMusicSections[2].startMs / 1000.0, 1.2f, 0.55f);
}

void Composer::hallOpen(int first, int beats) {
    static constexpr Chord kProgression[9] = {kFmaj7, kG, kAm, kAm, kFmaj7, kG, kEm7, kAm, kAm};
    const Instrument pad = subtractive(padPatch(1100.0f), {0.22f, 0.0f, 0.7f, 0.0f, true});
    const Instrument bass = subtractive(bassPatch(260.0f, 1.0f, 0.4f), {0.45f, 0.0f, 0.0f, 0.0f, true});
    const Instrument arp = subtractive(arpPatch(600.0f), {0.16f, 0.4f, 0.3f, 0.35f, true});
    static constexpr int kArp[4] = {0, 1, 2, 3};
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const Chord& c = kProgression[bar % 9];
        const bool last = bar == 8;
        chord(pad, b0, 4.0, c, 1.0f);
        note(bass, b0, 3.8, float(c.bass), 0.8f);
        if (bar >= 2 && !last) {
            tom(b0, 0.75f, 82.0f);
            tom(b0 + 1.5, 0.55f, 82.0f);
            tom(b0 + 2.5, 0.6f, 110.0f);
            tom(b0 + 3.0, 0.5f, 140.0f);
        }
        if (bar >= 4 && !last) {
            kick(b0, 0.85f);
            kick(b0 + 2.5, 0.6f);
            snare(b0 + 2.0, 0.75f, 0.5f);
            for (int s = 0; s < 8; ++s) {
                hat(b0 + s * 0.5, s % 2 ? 0.4f : 0.2f, false);
            }
            Instrument a = arp;
            a.sub.cutoffHz = 500.0f + 250.0f * float(bar - 4);
            for (int s = 0; s < 16; ++s) {
                note(a, b0 + s * 0.25, 0.2, float(c.notes[kArp[s % 4]] + 12), 0.7f);
            }
        }
        if (last) {
            kick(b0, 0.85f);
            snareBuild(b0, b0 + 4.0, 0.25f, 0.85f);
        }
    }
    riserInto(kMusicSections[3].startMs / 1000.0, 1.6f, 0.4f);
}

void Composer::hallGroove(int first, int beats) {
    static constexpr Chord kProgression[4] = {kAm, kF, kC, kG};
    const Instrument pad = subtractive(padPatch(1300.0f), {0.17f, 0.0f, 0.55f, 0.0f, true});
    const Instrument bass = subtractive(bassPatch(330.0f, 2.5f, 0.12f), {0.5f, 0.0f, 0.0f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(1800.0f), {0.3f, 0.1f, 0.35f, 0.3f, true});
    fourOnTheFloor(first, 32, 0.9f, true);
    for (int bar = 0; bar < 8; ++bar) {
        const double b0 = first + bar * 4;
        const Chord& c = kProgression[bar % 4];
        chord(pad, b0, 4.0, c, 0.9f);
        for (int b = 0; b < 4; ++b) {
            note(bass, b0 + b + 0.5, 0.4, float(c.bass), 0.85f);
            if (b % 2 == 1) {
                note(bass, b0 + b + 0.75, 0.2, float(c.bass + 12), 0.55f);
            }
        }
    }
    melody(lead, first, kMainTheme, int(std::size(kMainTheme)), 0.8f);
    melody(lead, first + 16, kThemeAnswer, int(std::size(kThemeAnswer)), 0.85f);
    // Bar 9: a tom fill running into the roll and the car's arrival.
    const double b0 = first + 32;
    chord(pad, b0, beats - 32, kE, 0.9f);
    note(bass, b0, beats - 32 - 0.3, float(kE.bass), 0.8f);
    kick(b0, 0.9f);
    tom(b0 + 0.5, 0.7f, 150.0f);
    tom(b0 + 1.0, 0.7f, 130.0f);
    tom(b0 + 1.5, 0.75f, 110.0f);
    tom(b0 + 2.0, 0.8f, 95.0f);
    tom(b0 + 2.5, 0.85f, 82.0f);
    hat(b0 + 3.0, 0.5f, true);
}

void Composer::carDrive(int section, int first, int beats) {
    // One progression per cut.
    static constexpr Chord kCut0[2] = {kAm, kF};
    static constexpr Chord kCut1[3] = {kDm, kF, kG};
    static constexpr Chord kCut2[5] = {kAm, kF, kC, kG, kE};
    static constexpr Chord kCut3[5] = {kF, kG, kAm, kEm7, kE};
    const Chord* progression = kCut0;
    int cut = section - 4;
    switch (cut) {
    case 1: progression = kCut1; break;
    case 2: progression = kCut2; break;
    case 3: progression = kCut3; break;
    default: break;
    }
    const Instrument bass = subtractive(bassPatch(280.0f, 4.0f, 0.07f), {0.5f, 0.0f, 0.0f, 0.0f, true});
    const Instrument stab = subtractive(stabPatch(1500.0f), {0.3f, -0.2f, 0.25f, 0.3f, true});
    const Instrument lead = subtractive(leadPatch(2600.0f), {0.28f, 0.15f, 0.3f, 0.35f, true});
    const Instrument arp = subtractive(arpPatch(1400.0f), {0.16f, 0.45f, 0.2f, 0.3f, true});
    const Instrument pad = subtractive(padPatch(1600.0f), {0.12f, 0.0f, 0.4f, 0.0f, true});

    // The first cut breaks off for the flash riser two beats before the next.
    const int groove = cut == 0 ? 6 : beats;
    fourOnTheFloor(first, groove, 1.0f, true);
    static constexpr int kBassLine[8] = {0, 0, 12, 0, 0, 12, 0, 10};
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const int inBar = std::min(4, beats - bar * 4);
        const Chord& c = progression[bar];
        chord(pad, b0, inBar, c, 0.8f);
        for (int s = 0; s < inBar * 4; ++s) {
            if (bar * 4 + s / 4 >= groove) {
                break;
            }
            note(bass, b0 + s * 0.25, 0.2, float(c.bass + kBassLine[s % 8]), s % 4 == 0 ? 0.9f : 0.7f);
        }
        if (cut != 2 && bar * 4 + 2 < groove) {
            chord(stab, b0 + 1.5, 0.25, c, 0.8f);
            chord(stab, b0 + 3.5, 0.25, c, 0.65f);
        }
        if (cut == 2) {
            static constexpr int kOrder[8] = {0, 1, 2, 3, 2, 3, 1, 2};
            for (int s = 0; s < inBar * 4; ++s) {
                note(arp, b0 + s * 0.25, 0.2, float(c.notes[kOrder[s % 8]] + 12), 0.75f);
            }
        }
    }
    if (cut == 1) {
        melody(lead, first, kMainTheme, 8, 0.8f, 0, first + beats);
    } else if (cut == 3) {
        melody(lead, first, kMainTheme + 10, 8, 0.85f, 0, first + beats);
    }
    if (cut == 0) {
        // The break: snare build under the riser into the next cut.
        snareBuild(first + 6, first + 8, 0.3f, 0.8f);
        riserInto(kMusicSections[5].startMs / 1000.0, 0.8f, 0.5f);
    }
}

void Composer::controlRoom(int first, int beats) {
    static constexpr Chord kProgression[5] = {kDm7, kAm, kFmaj7, kG, kAm};
    const Instrument seq = subtractive(arpPatch(500.0f), {0.22f, 0.0f, 0.2f, 0.4f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.6f, 0.0f, 0.0f, 0.0f, true});
    const Instrument blip = fm(bellPatch(), {0.12f, 0.5f, 0.3f, 0.4f, true});
    const Instrument pad = subtractive(padPatch(800.0f), {0.14f, 0.0f, 0.5f, 0.0f, true});
    static constexpr int kSeq[16] = {0, 12, 7, 12, 3, 12, 7, 15, 0, 12, 7, 12, 5, 12, 7, 10};
    Rng rng(4242);
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const int inBar = std::min(4, beats - bar * 4);
        const Chord& c = kProgression[bar];
        chord(pad, b0, inBar, c, 0.8f);
        for (int s = 0; s < inBar * 4; ++s) {
            Instrument q = seq;
            // The filter opens across the section as the machines wake.
            const float u = float(bar * 16 + s) / float(beats * 4);
            q.sub.cutoffHz = 350.0f + 2200.0f * u * u;
            q.channel.pan = (s % 2) ? 0.35f : -0.35f;
            note(q, b0 + s * 0.25, 0.18, float(c.bass + 24 + kSeq[s]),
                 s % 4 == 0 ? 0.8f : 0.6f);
            if (s % 2 == 1) {
                rim(b0 + s * 0.25, 0.12f + 0.1f * (s % 4 == 3), 0.0f);
            }
        }
        for (int b = 0; b < inBar; ++b) {
            kick(b0 + b, b % 2 == 0 ? 0.8f : 0.55f, 0.22f, 52.0f, 0.35f);
            hat(b0 + b + 0.5, 0.35f, false);
            if (b % 2 == 1) {
                clap(b0 + b, 0.5f);
            }
            if (rng.unit() < 0.6f) {
                static constexpr int kPentatonic[5] = {81, 84, 86, 88, 91};
                note(blip, b0 + b + 0.75, 0.2, float(kPentatonic[rng.next() % 5]), 0.5f);
            }
        }
        note(bass, b0, inBar - 0.2, float(c.bass), 0.85f);
    }
}

void Composer::closer(int first, int beats) {
    // Two bars per chord; the spoken line comes in around bar six.
    static constexpr Chord kProgression[7] = {kFmaj7, kEm7, kDm7, kAm9, kFmaj7, kG, kAm9};
    const Instrument pad = subtractive(padPatch(900.0f), {0.24f, 0.0f, 0.75f, 0.0f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.6f, 0.0f, 0.0f, 0.0f, true});
    const Instrument bell = fm(bellPatch(), {0.28f, -0.2f, 0.6f, 0.35f, true});
    const Instrument shimmer = fm(malletPatch(), {0.12f, 0.3f, 0.6f, 0.4f, true});
    const int riserBeat = 51; // the white fade starts here (kTempoAnchors)
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const Chord& c = kProgression[std::min(bar / 2, 6)];
        if (bar % 2 == 0) {
            chord(pad, b0, 8.0, c, 0.9f);
            note(bass, b0, 7.5, float(c.bass), 0.7f);
        }
        // Slow glints high above.
        note(shimmer, b0 + 1.5, 0.5, float(c.notes[(bar * 3) % 4] + 24), 0.35f);
        note(shimmer, b0 + 3.0, 0.5, float(c.notes[(bar * 3 + 2) % 4] + 24), 0.28f);
        if (bar >= 4 && bar * 4 + 4 <= riserBeat) {
            // Half time: kick on one, snare on three, sparse hats.
            kick(b0, 0.6f, 0.35f, 46.0f, 0.4f);
            if (bar % 2 == 1) {
                kick(b0 + 2.5, 0.4f, 0.3f, 46.0f, 0.3f);
            }
            snare(b0 + 2.0, 0.5f, 0.7f);
            for (int s = 0; s < 4; ++s) {
                hat(b0 + s + 0.5, 0.16f, false);
            }
        }
    }
    melody(bell, first, kBellPhrase, int(std::size(kBellPhrase)), 0.6f, 0, first + 22);
    melody(bell, first + 32, kBellPhrase + 6, 6, 0.6f, 0, first + riserBeat);
    // Into the white: impact (an accent), a long swell and a snare build.
    riserInto(kMusicSections[10].startMs / 1000.0, 2.0f, 0.6f);
    snareBuild(first + riserBeat + 1, first + beats, 0.2f, 0.8f);
}

void Composer::liquid(int section, int first, int beats) {
    static constexpr Chord kProgression[5] = {kAm9, kCmaj7, kFmaj7, kEm7, kAm9};
    SubtractivePatch wobbleP = bassPatch(220.0f, 1.0f, 0.2f);
    wobbleP.lfoOctaves = 1.6f;
    wobbleP.resonance = 2.0f;
    const bool second = section == 11;
    const Instrument pad = subtractive(padPatch(1200.0f), {0.16f, 0.0f, 0.7f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(1500.0f), {0.22f, -0.2f, 0.5f, 0.4f, true});
    Rng rng(second ? 777u : 555u);
    static constexpr int kPentatonic[6] = {69, 72, 74, 76, 79, 81};
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const int inBar = std::min(4, beats - bar * 4);
        const Chord& c = kProgression[bar];
        chord(pad, b0, inBar, c, 0.8f);
        // The wobble speeds up over the bar: half notes, then quarter notes.
        Instrument wobble = subtractive(wobbleP, {0.42f, 0.0f, 0.05f, 0.0f, true});
        wobble.sub.lfoHz = 1.0f / secondsBetween(b0, b0 + 1.0);
        note(wobble, b0, inBar >= 2 ? 1.9 : inBar - 0.1, float(c.bass), 0.85f);
        if (inBar > 2) {
            wobble.sub.lfoHz *= 2.0f;
            note(wobble, b0 + 2, inBar - 2.1, float(c.bass), 0.8f);
        }
        // Broken beat.
        kick(b0, 0.85f);
        if (inBar > 1) kick(b0 + 0.75, 0.5f);
        if (inBar > 2) kick(b0 + 2.5, 0.7f);
        if (inBar > 1) snare(b0 + 1, 0.65f, 0.4f);
        if (inBar > 3) snare(b0 + 3, 0.7f, 0.4f);
        if (inBar > 3 && bar % 2 == 1) snare(b0 + 3.75, 0.25f, 0.3f);
        for (int s = 0; s < inBar * 4; ++s) {
            if (s % 4 != 0) {
                hat(b0 + s * 0.25, (s % 2 ? 0.18f : 0.3f) * (second ? 1.2f : 1.0f), false,
                    (s % 3 == 0) ? -0.4f : 0.4f);
            }
            if (rng.unit() < (second ? 0.55f : 0.4f)) {
                renderBubble(scratch_, midiToHz(float(kPentatonic[rng.next() % 6])), 0.45f,
                             0.09f + 0.08f * rng.unit());
                place({0.35f, rng.bipolar() * 0.8f, 0.45f, 0.3f, true}, frameAt(b0 + s * 0.25));
            }
        }
    }
    if (second) {
        melody(lead, first, kThemeAnswer, 12, 0.7f, -12, first + beats);
    }
}

void Composer::pop(int first, int beats) {
    static constexpr Chord kProgression[5] = {kC, kG, kAm, kF, kG};
    const Instrument bass = subtractive(bassPatch(500.0f, 2.0f, 0.1f), {0.5f, 0.0f, 0.0f, 0.0f, true});
    const Instrument stab = subtractive(stabPatch(2200.0f), {0.28f, 0.25f, 0.25f, 0.2f, true});
    const Instrument lead = fm(malletPatch(), {0.4f, -0.15f, 0.3f, 0.2f, true});
    static constexpr MelodyNote kHook[] = {
        {0.0f, 0.5f, 79}, {0.5f, 0.5f, 76}, {1.0f, 0.5f, 79}, {1.5f, 0.5f, 81},
        {2.0f, 1.0f, 79}, {3.0f, 0.5f, 76}, {3.5f, 0.5f, 74},
    };
    fourOnTheFloor(first, beats, 0.95f, true);
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const int inBar = std::min(4, beats - bar * 4);
        const Chord& c = kProgression[bar];
        for (int b = 0; b < inBar; ++b) {
            chord(stab, b0 + b + 0.5, 0.2, c, 0.75f);
            note(bass, b0 + b, 0.35, float(c.bass), 0.85f);
            note(bass, b0 + b + 0.5, 0.3, float(c.bass + 12), 0.65f);
            // The balls burst on every beat.
            renderPop(scratch_, midiToHz(float(c.notes[b % 4] + 12)), 0.45f, nextSeed());
            place({0.4f, (b % 2 ? 0.5f : -0.5f), 0.3f, 0.25f, true}, frameAt(b0 + b));
        }
        if (inBar == 4) {
            melody(lead, b0, kHook, int(std::size(kHook)), 0.85f, bar == 1 ? -2 : 0);
        }
    }
}

void Composer::deskLamp(int section, int first, int beats) {
    static constexpr Chord kProgression[4] = {kFmaj7, kEm7, kDm7, kCmaj7};
    const Instrument piano = fm(epianoPatch(), {0.58f, -0.1f, 0.35f, 0.12f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.62f, 0.0f, 0.0f, 0.0f, true});
    SubtractivePatch whistle = leadPatch(2000.0f);
    whistle.wave1 = Wave::Triangle;
    whistle.wave2 = Wave::Sine;
    whistle.filterEnvAmount = 0.3f;
    whistle.vibratoCents = 18.0f;
    const Instrument lead = subtractive(whistle, {0.35f, 0.2f, 0.45f, 0.3f, true});
    const bool main = section == 14;
    const int riserBeat = 53; // the white fade starts here (kTempoAnchors)
    const int end = main ? riserBeat : beats;
    constexpr double kSwing = 0.08; // late off-beat sixteenths
    for (int bar = 0; bar * 4 < end; ++bar) {
        const double b0 = first + bar * 4;
        const int inBar = std::min(4, end - bar * 4);
        const Chord& c = kProgression[bar % 4];
        note(piano, b0, 1.2, float(c.notes[0]), 0.5f);
        chord(piano, b0, 1.3, c, 0.8f);
        if (inBar > 2) chord(piano, b0 + 1.5, 0.4, c, 0.55f);
        if (inBar > 3) chord(piano, b0 + 2.75, 1.0, c, 0.65f);
        note(bass, b0, 1.3, float(c.bass), 0.85f);
        if (inBar > 1) note(bass, b0 + 1.5, 0.4, float(c.bass + 7), 0.6f);
        if (inBar > 2) note(bass, b0 + 2.0, 1.3, float(c.bass + 12), 0.7f);
        if (inBar > 3) note(bass, b0 + 3.5, 0.4, float(c.bass + (bar % 2 ? -2 : 11)), 0.6f);
        const float energy = main ? 1.0f : 0.7f;
        kick(b0, 0.8f * energy, 0.3f, 48.0f, 0.4f);
        if (inBar > 1) kick(b0 + 1.75, 0.45f * energy, 0.25f, 48.0f, 0.2f);
        if (inBar > 2) kick(b0 + 2.5, 0.65f * energy, 0.28f, 48.0f, 0.3f);
        for (int b = 1; b < inBar; b += 2) {
            if (main) {
                snare(b0 + b, 0.55f, 0.35f);
            } else {
                rim(b0 + b, 0.5f, 0.15f);
            }
        }
        for (int s = 0; s < inBar * 4; ++s) {
            const double at = b0 + s * 0.25 + (s % 2 ? kSwing : 0.0);
            hat(at, (s % 2 ? 0.16f : 0.26f) * energy, s % 8 == 6, -0.3f);
        }
    }
    if (main) {
        melody(lead, first + 16, kLampLine, int(std::size(kLampLine)), 0.75f);
        melody(lead, first + 32, kLampLine, int(std::size(kLampLine)), 0.8f, 0, first + riserBeat);
        // Into the white for the hologram.
        riserInto(kMusicSections[15].startMs / 1000.0, 1.2f, 0.6f);
        snareBuild(first + riserBeat, first + beats, 0.35f, 0.8f);
    }
}

void Composer::finale(int first, int beats) {
    static constexpr Chord kProgression[6] = {kF, kG, kAm, kAm, kF, kG};
    const Instrument pad = subtractive(padPatch(1800.0f), {0.2f, 0.0f, 0.6f, 0.0f, true});
    const Instrument bass = subtractive(bassPatch(330.0f, 2.5f, 0.12f), {0.5f, 0.0f, 0.0f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(2400.0f), {0.3f, 0.1f, 0.4f, 0.35f, true});
    const Instrument arp = subtractive(arpPatch(1800.0f), {0.13f, -0.45f, 0.3f, 0.3f, true});
    fourOnTheFloor(first, beats, 1.0f, true);
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const double b0 = first + bar * 4;
        const Chord& c = kProgression[bar];
        chord(pad, b0, 4.0, c, 1.0f);
        for (int b = 0; b < 4; ++b) {
            note(bass, b0 + b + 0.5, 0.4, float(c.bass), 0.85f);
            note(bass, b0 + b + 0.75, 0.2, float(c.bass + 12), 0.5f);
        }
        for (int s = 0; s < 16; ++s) {
            note(arp, b0 + s * 0.25, 0.2, float(c.notes[(s * 3) % 4] + 12), 0.7f);
        }
    }
    melody(lead, first, kThemeAnswer + 4, int(std::size(kThemeAnswer)) - 4, 0.85f, 0, first + beats);
    melody(lead, first + 8, kMainTheme, 9, 0.8f, 0, first + beats);
    // The last chord rings out with a final crash and fades with the picture.
    const double end = first + beats;
    const Instrument lastPad = subtractive(padPatch(1400.0f), {0.24f, 0.0f, 0.8f, 0.0f, true});
    chord(lastPad, end, 2.5, kAm9, 1.0f);
    note(bass, end, 2.0, float(kAm.bass - 12), 0.8f);
    Instrument bell = fm(bellPatch(), {0.25f, 0.0f, 0.7f, 0.3f, true});
    note(bell, end, 2.0, 69.0f, 0.7f);
    note(bell, end, 2.0, 76.0f, 0.5f);
    kick(end, 0.9f, 0.5f, 42.0f, 0.0f);
    crashAt(beatToSeconds(end), 0.8f);
    impactAt(beatToSeconds(end), 0.6f);
}

void Composer::compose() {
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const int first = sectionFirstBeat(s);
        const int beats = kMusicSections[s].beats;
        switch (kMusicSections[s].mood) {
        case Mood::BoardGame: boardGame(first, beats); break;
        case Mood::NightAlley: nightAlley(first, beats); break;
        case Mood::HallOpen: hallOpen(first, beats); break;
        case Mood::HallGroove: hallGroove(first, beats); break;
        case Mood::CarDrive: carDrive(s, first, beats); break;
        case Mood::ControlRoom: controlRoom(first, beats); break;
        case Mood::Closer: closer(first, beats); break;
        case Mood::Liquid: liquid(s, first, beats); break;
        case Mood::Pop: pop(first, beats); break;
        case Mood::DeskLamp: deskLamp(s, first, beats); break;
        case Mood::Finale: finale(first, beats); break;
        }
    }
    accents();
}

} // namespace

void composeMusic(MixBus& mix) {
    Composer composer(mix);
    composer.compose();
}

} // namespace orv::audiogen
