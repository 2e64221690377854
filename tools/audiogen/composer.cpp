// The arrangement of the track; see composer.h. One function per mood, each
// walking its section bar by bar: which instruments and which groove play,
// how the harmony moves, what enters and leaves from phrase to phrase, and
// the turnaround bar that closes a section whose part holds no whole number
// of bars. How a groove or a fill goes is in patterns.cpp; how a note is
// placed in time is in player.cpp.
#include "composer.h"

#include "music_plan.h"
#include "patches.h"
#include "patterns.h"
#include "player.h"
#include "score.h"
#include "tempo_map.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orv::audiogen {

namespace {

// Bars of a section: whole bars of four, then the turnaround bar if any.
struct Bar {
    double b0;   // first global beat
    int beats;   // 4, or 2-3 for the turnaround
    int index;   // within the section
    bool turnaround;
};

template <typename F>
void forEachBar(int first, int beats, F&& f) {
    for (int bar = 0; bar * 4 < beats; ++bar) {
        const int inBar = std::min(4, beats - bar * 4);
        f(Bar{double(first + bar * 4), inBar, bar, inBar < 4});
    }
}

class Arranger {
public:
    explicit Arranger(MixBus& mix) : p_(mix) {}
    void compose();

private:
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

    // A bass walk up to the next section's root over a turnaround bar.
    void walkUp(const Instrument& bass, const Bar& bar, int fromRoot, int toRoot);
    // The chord struck on the sixteenths of `pattern` (one character per
    // sixteenth of the bar: 'X' accented, 'x' softer, '.' rest), over the
    // first `beats` beats of the bar: chopped chords that give a groove
    // section its own rhythm in the middle, where a held pad would even out
    // every sixteenth.
    void chop(const Instrument& inst, double b0, int beats, const Chord& c, const char* pattern, float velocity,
              int transpose = 0);

    Player p_;
};

void Arranger::walkUp(const Instrument& bass, const Bar& bar, int fromRoot, int toRoot) {
    const int steps = bar.beats * 2;
    for (int i = 0; i < steps; ++i) {
        const float pitch = float(fromRoot) + float(toRoot - fromRoot) * float(i) / float(steps);
        p_.note(bass, bar.b0 + i * 0.5, 0.4, std::round(pitch), 0.7f + 0.04f * float(i));
    }
}

void Arranger::chop(const Instrument& inst, double b0, int beats, const Chord& c, const char* pattern,
                    float velocity, int transpose) {
    for (int s = 0; s < beats * 4 && pattern[s] != '\0'; ++s) {
        if (pattern[s] != '.') {
            p_.chord(inst, b0 + s * 0.25, 0.2, c, pattern[s] == 'X' ? velocity : velocity * 0.65f, transpose, 0.35f);
        }
    }
}

// ---- Intro: the board game ---------------------------------------------------

void Arranger::boardGame(int first, int beats) {
    static constexpr Chord kProgression[4] = {kAm9, kFmaj7, kC, kG};
    // A different arpeggio shape for each four-bar phrase.
    static constexpr int kArps[4][8] = {
        {0, 2, 1, 3, 2, 1, 3, 2}, {0, 1, 2, 3, 2, 3, 1, 2}, {3, 2, 0, 2, 1, 2, 0, 3}, {0, 2, 3, 2, 1, 3, 2, 0}};
    const Instrument mallet = fm(malletPatch(), {0.5f, 0.0f, 0.3f, 0.2f, true});
    const Instrument pad = subtractive(padPatch(900.0f), {0.2f, 0.0f, 0.5f, 0.0f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.42f, 0.0f, 0.0f, 0.0f, true});
    const Instrument bell = fm(bellPatch(), {0.24f, 0.25f, 0.45f, 0.25f, true});
    forEachBar(first, beats, [&](const Bar& bar) {
        // Two bars on each chord: the game takes its time.
        const Chord& c = kProgression[(bar.index / 2) % 4];
        const int phrase = bar.index / 4;
        const float grow = std::min(1.0f, 0.55f + float(bar.index) * 0.03f);
        for (int i = 0; i < 8; ++i) {
            Instrument m = mallet;
            m.channel.pan = (i % 2 == 0) ? -0.45f : 0.45f;
            const int n = c.notes[kArps[phrase][i]] + 12;
            p_.note(m, bar.b0 + i * 0.5, 0.4, float(n), (i % 2 == 0 ? 0.5f : 0.38f) * grow);
        }
        p_.chord(pad, bar.b0, 4.0, c, bar.index < 2 ? 0.6f : 0.9f, 0, 0.4f);
        if (phrase >= 1) {
            // A pedal on the tonic and its fifth under the moving chords,
            // so the game stays at home; the later phrases walk between them.
            const int pedal = kAm.bass;
            p_.note(bass, bar.b0, 1.4, float(pedal), 0.75f);
            p_.note(bass, bar.b0 + 2.0, 1.4, float(pedal + 7), 0.6f);
            if (phrase >= 2) {
                p_.note(bass, bar.b0 + 1.5, 0.4, float(pedal), 0.5f);
                p_.note(bass, bar.b0 + 3.5, 0.4, float(pedal + 12), 0.45f);
            }
        }
        if (phrase >= 2) {
            p_.kick(bar.b0, 0.5f, 0.18f, 0.25f);
            p_.kick(bar.b0 + 2.0, 0.45f, 0.18f, 0.25f);
            if (bar.index % 2 == 1) {
                p_.kick(bar.b0 + 2.5, 0.3f, 0.15f, 0.15f);
            }
            p_.rim(bar.b0 + 1.0, 0.42f, 0.25f);
            p_.rim(bar.b0 + 3.0, 0.42f, 0.25f);
            for (int s = 0; s < 16; ++s) {
                p_.shaker(bar.b0 + s * 0.25, s % 2 ? 0.14f : 0.24f, s % 2 ? 0.5f : -0.5f);
            }
        }
    });
    p_.melody(bell, first + 48, kToyTune, int(std::size(kToyTune)), 0.7f, 0, first + beats);
}

// ---- Build: the night alley --------------------------------------------------

void Arranger::nightAlley(int first, int beats) {
    static constexpr Chord kProgression[4] = {kAm9, kAm9, kFmaj7, kEm7};
    const Instrument stab = subtractive(stabPatch(900.0f), {0.42f, 0.2f, 0.35f, 0.55f, true});
    const Instrument pad = subtractive(padPatch(600.0f), {0.1f, 0.0f, 0.6f, 0.0f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.6f, 0.0f, 0.0f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(1400.0f), {0.24f, -0.25f, 0.45f, 0.6f, true});
    forEachBar(first, beats, [&](const Bar& bar) {
        const Chord& c = kProgression[bar.index % 4];
        const int phrase = bar.index / 4; // 0-3; the last is two bars
        const double b0 = bar.b0;
        for (int b = 0; b < 4; ++b) {
            if (phrase == 3 && b > 0) {
                break; // the alley thins out towards the noise
            }
            p_.kick(b0 + b, bar.index == 0 && b == 0 ? 0.0f : 0.8f, 0.2f, 0.45f);
            if (b % 2 == 1) {
                p_.rim(b0 + b, 0.55f, 0.35f);
            }
            if (phrase >= 1) {
                for (int s = 0; s < 4; ++s) {
                    p_.hat(b0 + b + s * 0.25, s == 2 ? 0.3f : 0.16f, s == 2 && b == 3, 0.35f);
                }
            }
        }
        // Skanked chords off the beat carry the middle from the first bar,
        // over a faint, dark pad.
        p_.chord(stab, b0 + 0.5, 0.3, c, bar.index >= 2 ? 0.9f : 0.7f, 0, 0.35f);
        p_.chord(stab, b0 + 2.5, 0.3, c, phrase >= 2 ? 0.8f : 0.65f, 0, 0.35f);
        p_.chord(pad, b0, 4.0, c, 0.8f, 0, 0.4f);
        // Dub bass, rooted on the tonic under the moving skank: the later
        // phrases add octave jumps and a pickup.
        const int root = kAm.bass;
        p_.note(bass, b0, 0.75, float(root), 0.9f);
        p_.note(bass, b0 + 1.5, 0.45, float(root + (phrase >= 1 ? 12 : 0)), 0.7f);
        p_.note(bass, b0 + 2.5, 0.75, float(root), 0.6f);
        if (phrase >= 2) {
            p_.note(bass, b0 + 3.5, 0.4, float(root + 7), 0.6f);
        }
    });
    // Rain on the wet street, under everything until the noise takes over.
    p_.rainBetween(beatToSeconds(first), beatToSeconds(first + beats) - 0.5, 0.05f);
    // A dub line over the third phrase, echoing across the street.
    p_.melody(lead, first + 32, kAlleyLine, int(std::size(kAlleyLine)), 0.7f, 0, first + 48);
}

// ---- The hall: opening and first drop ------------------------------------------

void Arranger::hallOpen(int first, int beats) {
    static constexpr Chord kProgression[9] = {kFmaj7, kG, kAm, kAm, kFmaj7, kG, kEm7, kAm, kAm};
    const Instrument pad = subtractive(padPatch(1300.0f), {0.22f, 0.0f, 0.7f, 0.0f, true});
    const Instrument bass = subtractive(bassPatch(300.0f, 1.0f, 0.4f), {0.36f, 0.0f, 0.0f, 0.0f, true});
    const Instrument arp = subtractive(arpPatch(700.0f), {0.18f, 0.5f, 0.3f, 0.35f, true});
    static constexpr int kArp[4] = {0, 1, 2, 3};
    forEachBar(first, beats, [&](const Bar& bar) {
        const Chord& c = kProgression[bar.index % 9];
        if (bar.turnaround) {
            // Eight bars, then a short bar that falls into the drop.
            turnaroundFill(p_, bar.b0, bar.beats, 0.9f);
            p_.chord(pad, bar.b0, bar.beats, c, 1.0f, 0, 0.45f);
            walkUp(bass, bar, c.bass, c.bass + 12);
            return;
        }
        const bool last = bar.index == 8;
        p_.chord(pad, bar.b0, 4.0, c, 1.0f, 0, 0.45f);
        // The build holds a pedal on the tonic while the chords climb over it.
        p_.note(bass, bar.b0, 3.8, float(kAm.bass), 0.8f);
        if (bar.index >= 2 && !last) {
            p_.tom(bar.b0, 0.75f, 98.0f);
            p_.tom(bar.b0 + 1.5, 0.55f, 98.0f);
            p_.tom(bar.b0 + 2.5, 0.6f, 130.0f);
            p_.tom(bar.b0 + 3.0, 0.5f, 165.0f);
        }
        if (bar.index >= 4 && !last) {
            p_.kick(bar.b0, 0.85f);
            p_.kick(bar.b0 + 2.5, 0.6f);
            p_.snare(bar.b0 + 2.0, 0.65f, 0.5f);
            for (int s = 0; s < 16; ++s) {
                p_.hat(bar.b0 + s * 0.25, s % 2 ? 0.2f : s % 4 == 2 ? 0.4f : 0.25f, false, s % 2 ? -0.3f : 0.3f);
            }
            Instrument a = arp;
            a.sub.cutoffHz = 600.0f + 300.0f * float(bar.index - 4);
            for (int s = 0; s < 16; ++s) {
                a.channel.pan = s % 2 ? 0.5f : -0.5f;
                p_.note(a, bar.b0 + s * 0.25, 0.2, float(c.notes[kArp[s % 4]] + 12), 0.7f);
            }
        }
        if (last) {
            p_.kick(bar.b0, 0.85f);
        }
    });
}

void Arranger::hallGroove(int first, int beats) {
    static constexpr Chord kProgression[4] = {kAm, kF, kC, kG};
    const Instrument pad = subtractive(padPatch(1500.0f), {0.18f, 0.0f, 0.55f, 0.0f, true});
    // Dry, so the stabs' rhythm is heard rather than their room.
    const Instrument stab = subtractive(stabPatch(1500.0f), {0.36f, 0.1f, 0.1f, 0.0f, true});
    const Instrument bass = subtractive(bassPatch(380.0f, 2.5f, 0.12f), {0.4f, 0.0f, 0.0f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(2000.0f), {0.32f, 0.12f, 0.35f, 0.3f, true});
    forEachBar(first, beats, [&](const Bar& bar) {
        if (bar.index == 8) {
            return; // the fill bar below
        }
        const Chord& c = kProgression[bar.index % 4];
        drumBar(p_, bar.b0, 4, Groove::Straight, 0.9f, bar.index);
        // Stabs on the beat and pushed on its last sixteenth: the drop
        // pumps where the hall opening only swelled.
        chop(stab, bar.b0, 4, c, "X..xX..xX..xX..x", 0.9f);
        for (int b = 0; b < 4; ++b) {
            p_.note(bass, bar.b0 + b + 0.5, 0.4, float(c.bass), 0.85f);
            if (b % 2 == 1 || bar.index >= 4) {
                p_.note(bass, bar.b0 + b + 0.75, 0.2, float(c.bass + 12), 0.55f);
            }
        }
    });
    p_.melody(lead, first, kMainTheme, int(std::size(kMainTheme)), 0.8f);
    p_.melody(lead, first + 16, kThemeAnswer, int(std::size(kThemeAnswer)), 0.85f);
    // Bar 9: a tom fill on E, running into the roll and the car's arrival.
    const double b0 = first + 32;
    p_.chord(pad, b0, beats - 32, kE, 0.9f, 0, 0.45f);
    p_.note(bass, b0, beats - 32 - 0.3, float(kE.bass), 0.8f);
    p_.kick(b0, 0.9f);
    static constexpr float kToms[5] = {180.0f, 160.0f, 135.0f, 115.0f, 98.0f};
    for (int i = 0; i < 5; ++i) {
        p_.tom(b0 + 0.5 * (i + 1), 0.7f + 0.04f * float(i), kToms[i]);
    }
}

// ---- The car: four cuts ----------------------------------------------------------

void Arranger::carDrive(int section, int first, int beats) {
    // One progression, groove and lead per cut, each adding to the last.
    static constexpr Chord kCut0[2] = {kAm, kF};
    static constexpr Chord kCut1[3] = {kDm, kF, kG};
    static constexpr Chord kCut2[5] = {kAm, kAm, kF, kF, kE};
    static constexpr Chord kCut3[5] = {kF, kG, kAm, kEm7, kE};
    static constexpr const Chord* kCuts[4] = {kCut0, kCut1, kCut2, kCut3};
    static constexpr Groove kGrooves[4] = {Groove::Driving, Groove::Broken, Groove::HalfTime, Groove::Straight};
    const int cut = section - 4;
    const Chord* progression = kCuts[cut];
    const Instrument bass = subtractive(bassPatch(320.0f, 4.0f, 0.07f), {0.4f, 0.0f, 0.0f, 0.0f, true});
    // The car's parts are dry and tight: it is the rhythm that drives.
    const Instrument stab = subtractive(stabPatch(1700.0f), {0.34f, -0.3f, 0.1f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(2600.0f), {0.3f, 0.2f, 0.3f, 0.4f, true});
    const Instrument arp = subtractive(arpPatch(1500.0f), {0.2f, 0.5f, 0.08f, 0.0f, true});
    // The first cut breaks off for the flash riser two beats before the next.
    const int groove = cut == 0 ? 6 : beats;
    static constexpr int kBassLines[4][8] = {
        {0, 0, 12, 0, 0, 12, 0, 10}, {0, 12, 0, 7, 0, 12, 10, 7}, {0, 0, 12, 0, 7, 0, 12, 5}, {0, 12, 12, 0, 0, 12, 7, 10}};
    forEachBar(first, beats, [&](const Bar& bar) {
        const Chord& c = progression[bar.index];
        if (bar.turnaround) {
            turnaroundFill(p_, bar.b0, bar.beats, 1.0f);
            chop(stab, bar.b0, bar.beats, c, "X.x.X.x.X.x.", 0.7f);
            walkUp(bass, bar, c.bass, c.bass + 5);
            return;
        }
        const int grooveBeats = std::min(bar.beats, groove - bar.index * 4);
        if (grooveBeats > 0) {
            drumBar(p_, bar.b0, grooveBeats, kGrooves[cut], 1.0f, bar.index);
        }
        if (cut == 2) {
            // The wheel close-up drops to half time: the bass holds long
            // notes on the tonic, an octave pickup under the running sequencer.
            p_.note(bass, bar.b0, std::min(2.8, grooveBeats - 0.2), float(kAm.bass), 0.9f);
            if (grooveBeats > 3) {
                p_.note(bass, bar.b0 + 3.0, 0.4, float(kAm.bass + 12), 0.7f);
                p_.note(bass, bar.b0 + 3.5, 0.4, float(kAm.bass + 10), 0.6f);
            }
        } else if (cut == 3) {
            // The chase: a syncopated riff on the tonic in three, three and
            // two sixteenths, the chords moving over it.
            static constexpr double kAt[6] = {0.0, 0.75, 1.5, 2.0, 2.75, 3.5};
            static constexpr int kStep[6] = {0, 0, 12, 0, 7, 10};
            for (int i = 0; i < 6 && kAt[i] < grooveBeats; ++i) {
                p_.note(bass, bar.b0 + kAt[i], 0.55, float(kAm.bass + kStep[i]), i % 3 == 0 ? 0.95f : 0.75f);
            }
        } else {
            // The first two cuts pump sixteenths on a pedal of the
            // section's tonic under their chords.
            for (int s = 0; s < grooveBeats * 4; ++s) {
                p_.note(bass, bar.b0 + s * 0.25, 0.2, float(progression[0].bass + kBassLines[cut][s % 8]),
                        s % 4 == 0 ? 0.9f : 0.7f);
            }
        }
        // Stabs on the first and last cut; the two between have the
        // sequencer instead.
        if ((cut == 0 || cut == 3) && grooveBeats > 2) {
            p_.chord(stab, bar.b0 + 1.5, 0.25, c, 0.8f, 0, 0.4f);
            p_.chord(stab, bar.b0 + 3.5, 0.25, c, 0.65f, 0, 0.4f);
        }
        if (cut == 1 || cut == 2) {
            // The sequencer joins on the second cut, which turns to D minor:
            // there it skips the second sixteenth of each beat, under the
            // half-time close-up the third.
            static constexpr int kOrder[8] = {0, 1, 2, 3, 2, 3, 1, 2};
            Instrument a = arp;
            for (int s = 0; s < bar.beats * 4; ++s) {
                if (s % 4 == (cut == 1 ? 1 : 2)) {
                    continue;
                }
                a.channel.pan = s % 2 ? 0.55f : -0.55f;
                p_.note(a, bar.b0 + s * 0.25, 0.2, float(c.notes[kOrder[s % 8]] + 12), 0.75f);
            }
        }
    });
    const int whole = beats - turnaroundBeats(section);
    if (cut == 1) {
        p_.melody(lead, first, kMainTheme, 8, 0.8f, 5, first + whole);
    } else if (cut == 3) {
        p_.melody(lead, first, kMainTheme + 10, 8, 0.85f, 0, first + whole);
    }
    if (cut == 0) {
        snareBuild(p_, first + 6.5, first + 7.75, 0.3f, 0.7f);
    }
}

// ---- The control room --------------------------------------------------------------

void Arranger::controlRoom(int first, int beats) {
    // One chord, the machines' drone, until the turnaround lifts to E.
    static constexpr Chord kProgression[5] = {kDm7, kDm7, kDm7, kDm7, kE};
    const Instrument seq = subtractive(arpPatch(500.0f), {0.26f, 0.0f, 0.06f, 0.0f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.5f, 0.0f, 0.0f, 0.0f, true});
    const Instrument blip = fm(bellPatch(), {0.14f, 0.6f, 0.3f, 0.4f, true});
    static constexpr int kSeq[16] = {0, 12, 7, 12, 3, 12, 7, 15, 0, 12, 7, 12, 5, 12, 7, 10};
    forEachBar(first, beats, [&](const Bar& bar) {
        const Chord& c = kProgression[bar.index];
        for (int s = 0; s < bar.beats * 4; ++s) {
            if (s % 4 == 3) {
                continue; // the machine breathes on the last sixteenth of each beat
            }
            Instrument q = seq;
            // The filter opens across the section as the machines wake.
            const float u = float(bar.index * 16 + s) / float(beats * 4);
            q.sub.cutoffHz = 400.0f + 2400.0f * u * u;
            q.channel.pan = (s % 2) ? 0.45f : -0.45f;
            p_.note(q, bar.b0 + s * 0.25, 0.18, float(c.bass + 24 + kSeq[s]), s % 4 == 0 ? 0.8f : 0.6f);
        }
        if (bar.turnaround) {
            turnaroundFill(p_, bar.b0, bar.beats, 0.9f);
            return;
        }
        for (int b = 0; b < bar.beats; ++b) {
            p_.kick(bar.b0 + b, b % 2 == 0 ? 0.8f : 0.55f, 0.18f, 0.35f);
            p_.hat(bar.b0 + b + 0.5, 0.35f, false);
            if (b % 2 == 1) {
                p_.clap(bar.b0 + b, 0.5f);
            }
            p_.rim(bar.b0 + b + 0.75, 0.18f, 0.2f);
            // A blip answers in the sequencer's rest, its own four-beat figure.
            static constexpr int kBlips[4] = {81, 88, 86, 84};
            p_.note(blip, bar.b0 + b + 0.75, 0.2, float(kBlips[b]), 0.5f);
        }
        p_.note(bass, bar.b0, bar.beats - 0.2, float(c.bass), 0.85f);
    });
}

// ---- The breakdown: the closer -----------------------------------------------------

void Arranger::closer(int first, int beats) {
    // Two bars per chord; the spoken line comes in around bar six, over
    // drums that keep out of its way.
    static constexpr Chord kProgression[7] = {kFmaj7, kEm7, kDm7, kAm9, kFmaj7, kG, kAm9};
    const Instrument pad = subtractive(padPatch(1100.0f), {0.24f, 0.0f, 0.75f, 0.0f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.25f, 0.0f, 0.0f, 0.0f, true});
    const Instrument bell = fm(bellPatch(), {0.28f, -0.3f, 0.6f, 0.35f, true});
    const Instrument shimmer = fm(malletPatch(), {0.14f, 0.45f, 0.6f, 0.4f, true});
    const int flash = int(std::floor(secondsToBeat(128.24))) - first; // the white fade starts here
    forEachBar(first, beats, [&](const Bar& bar) {
        const Chord& c = kProgression[std::min(bar.index / 2, 6)];
        if (bar.index % 2 == 0) {
            p_.chord(pad, bar.b0, 8.0, c, 0.9f, 0, 0.45f);
            // A drone on the tonic: the breakdown floats on one note.
            p_.note(bass, bar.b0, 7.5, float(kAm.bass), 0.7f);
        }
        // Slow glints high above.
        p_.note(shimmer, bar.b0 + 1.5, 0.5, float(c.notes[(bar.index * 3) % 4] + 24), 0.35f);
        p_.note(shimmer, bar.b0 + 3.0, 0.5, float(c.notes[(bar.index * 3 + 2) % 4] + 24), 0.28f);
        const int at = bar.index * 4;
        if (bar.index >= 4 && at + 4 <= flash) {
            drumBar(p_, bar.b0, 4, Groove::HalfTime, bar.index >= 8 ? 0.9f : 0.65f, bar.index);
        }
    });
    p_.melody(bell, first, kBellPhrase, int(std::size(kBellPhrase)), 0.6f, 0, first + 22);
    p_.melody(bell, first + 32, kBellPhrase + 6, 6, 0.6f, 0, first + flash);
    snareBuild(p_, first + flash + 1, first + beats - 0.5, 0.2f, 0.75f);
}

// ---- Liquid shapes ------------------------------------------------------------------

void Arranger::liquid(int section, int first, int beats) {
    static constexpr Chord kProgression[5] = {kAm9, kCmaj7, kFmaj7, kEm7, kE};
    SubtractivePatch wobbleP = bassPatch(260.0f, 1.0f, 0.2f);
    wobbleP.lfoOctaves = 1.6f;
    wobbleP.resonance = 2.0f;
    const bool second = section == 11;
    const Instrument pad = subtractive(padPatch(1400.0f), {0.17f, 0.0f, 0.7f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(1700.0f), {0.24f, -0.25f, 0.5f, 0.4f, true});
    Rng rng(second ? 777u : 555u);
    static constexpr int kPentatonic[6] = {69, 72, 74, 76, 79, 81};
    forEachBar(first, beats, [&](const Bar& bar) {
        const Chord& c = kProgression[bar.index];
        if (!second) {
            // The pad drifts under the first half only; the second is the
            // lead's, over the shuffle.
            p_.chord(pad, bar.b0, bar.beats, c, 0.8f, 0, 0.45f);
        }
        Instrument wobble = subtractive(wobbleP, {0.34f, 0.0f, 0.05f, 0.0f, true});
        if (bar.turnaround) {
            // The first half floats into the cut on its chord (the fill
            // before the cut is the breath's); the second turns round with
            // the toms.
            if (second) {
                turnaroundFill(p_, bar.b0, bar.beats, 0.9f);
            } else {
                p_.kick(bar.b0, 0.75f, 0.25f, 0.4f);
            }
            p_.note(wobble, bar.b0, bar.beats - 0.2, float(c.bass), 0.8f);
            return;
        }
        if (second) {
            // The second half plucks the wobble in short syncopated notes
            // (three, three and two eighths) on the tonic under the shuffle.
            static constexpr double kAt[4] = {0.0, 1.5, 2.5, 3.0};
            static constexpr int kStep[4] = {0, 0, 12, 7};
            wobble.sub.lfoHz = 2.0f / Player::secondsBetween(bar.b0, bar.b0 + 1.0);
            for (int i = 0; i < 4; ++i) {
                p_.note(wobble, bar.b0 + kAt[i], i == 2 ? 0.45 : 0.9, float(kAm.bass + kStep[i]), i == 0 ? 0.9f : 0.75f);
            }
        } else {
            // The wobble speeds up over the bar: half notes, then quarter notes.
            wobble.sub.lfoHz = 1.0f / Player::secondsBetween(bar.b0, bar.b0 + 1.0);
            // It drones on the tonic.
            p_.note(wobble, bar.b0, 1.9, float(kAm.bass), 0.85f);
            wobble.sub.lfoHz *= 2.0f;
            p_.note(wobble, bar.b0 + 2, 1.9, float(kAm.bass + (bar.index % 2 ? 12 : 0)), 0.8f);
        }
        // The second half turns to a shuffle: the car's straight drive is
        // not heard again here.
        drumBar(p_, bar.b0, 4, second ? Groove::Shuffle : Groove::HalfTime, second ? 1.0f : 0.85f, bar.index);
        // Bubbles rise in pairs on the second and last sixteenth of each
        // beat, a figure that alternates from beat to beat; in the second
        // half a third joins on the beat.
        static constexpr int kPairs[2][2] = {{2, 5}, {1, 4}};
        for (int s = 0; s < 16; ++s) {
            const int slot = s % 4;
            if (slot == 2 || (slot == 0 && !second)) {
                continue;
            }
            const int pitch = slot == 0 ? kPentatonic[0] : kPentatonic[kPairs[(s / 4) % 2][slot == 1 ? 0 : 1]];
            renderBubble(p_.scratch(), midiToHz(float(pitch + p_.key())), slot == 0 ? 0.35f : 0.45f,
                         0.09f + 0.08f * rng.unit());
            p_.place({0.35f, rng.bipolar() * 0.9f, 0.45f, 0.3f, true}, Player::frameAt(bar.b0 + s * 0.25),
                     p_.scratch());
        }
    });
    if (second) {
        p_.melody(lead, first, kThemeAnswer, 12, 0.7f, -12, first + 16);
    }
}

// ---- Pop -------------------------------------------------------------------------------

void Arranger::pop(int first, int beats) {
    static constexpr Chord kProgression[5] = {kC, kG, kAm, kF, kG};
    const Instrument bass = subtractive(bassPatch(500.0f, 2.0f, 0.1f), {0.4f, 0.0f, 0.0f, 0.0f, true});
    const Instrument stab = subtractive(stabPatch(2400.0f), {0.32f, 0.3f, 0.1f, 0.0f, true});
    const Instrument lead = fm(malletPatch(), {0.42f, -0.2f, 0.3f, 0.25f, true});
    static constexpr MelodyNote kHook[] = {
        {0.0f, 0.5f, 79}, {0.5f, 0.5f, 76}, {1.0f, 0.5f, 79}, {1.5f, 0.5f, 81},
        {2.0f, 1.0f, 79}, {3.0f, 0.5f, 76}, {3.5f, 0.5f, 74},
    };
    forEachBar(first, beats, [&](const Bar& bar) {
        const Chord& c = kProgression[bar.index];
        if (bar.turnaround) {
            turnaroundFill(p_, bar.b0, bar.beats, 1.0f);
            walkUp(bass, bar, c.bass, c.bass + 2);
            return;
        }
        drumBar(p_, bar.b0, 4, Groove::Straight, 0.95f, bar.index);
        for (int b = 0; b < 4; ++b) {
            p_.chord(stab, bar.b0 + b + 0.5, 0.2, c, 0.75f, 0, 0.4f);
            // The bass bounces on a pedal of the tonic under the chords.
            p_.note(bass, bar.b0 + b, 0.35, float(kC.bass), 0.85f);
            p_.note(bass, bar.b0 + b + 0.5, 0.3, float(kC.bass + 12), 0.65f);
            // The balls burst on every beat.
            renderPop(p_.scratch(), midiToHz(float(c.notes[b % 4] + 12 + p_.key())), 0.45f, p_.nextSeed());
            p_.place({0.4f, (b % 2 ? 0.6f : -0.6f), 0.3f, 0.25f, true}, Player::frameAt(bar.b0 + b), p_.scratch());
        }
        p_.melody(lead, bar.b0, kHook, int(std::size(kHook)), 0.85f, bar.index == 1 ? -2 : bar.index == 3 ? 2 : 0);
    });
}

// ---- The desk lamp ------------------------------------------------------------------------

void Arranger::deskLamp(int section, int first, int beats) {
    static constexpr Chord kProgression[4] = {kFmaj7, kEm7, kDm7, kCmaj7};
    static constexpr Chord kBridge[4] = {kDm7, kG, kCmaj7, kAm9};
    FmPatch rhodes = epianoPatch();
    rhodes.partial2Level = 0.3f; // more tine: the comping speaks above the bass
    const Instrument piano = fm(rhodes, {0.46f, -0.2f, 0.35f, 0.15f, true});
    const Instrument bass = subtractive(subBassPatch(), {0.5f, 0.0f, 0.0f, 0.0f, true});
    const Instrument glass = fm(malletPatch(), {0.2f, 0.45f, 0.45f, 0.4f, true});
    SubtractivePatch whistle = leadPatch(2200.0f);
    whistle.wave1 = Wave::Triangle;
    whistle.wave2 = Wave::Sine;
    whistle.filterEnvAmount = 0.3f;
    whistle.vibratoCents = 18.0f;
    const Instrument lead = subtractive(whistle, {0.36f, 0.25f, 0.45f, 0.35f, true});
    const bool main = section == 14;
    const int flash = main ? int(std::floor(secondsToBeat(181.08))) - first : beats;
    static constexpr int kGlass[8] = {3, 1, 2, 0, 3, 2, 1, 2};
    forEachBar(first, beats, [&](const Bar& bar) {
        const int at = bar.index * 4;
        if (at >= flash) {
            return;
        }
        const int inBar = std::min(bar.beats, flash - at);
        // The main part opens on a progression of its own, the glass
        // already ringing, then returns to the lamp's chords.
        const bool bridge = main && bar.index < 4;
        const Chord& c = bridge ? kBridge[bar.index % 4] : kProgression[bar.index % 4];
        // Comping: the downbeat chord in the middle, the answers an octave
        // up, so the low mids stay clear.
        p_.chord(piano, bar.b0, 1.3, c, 0.8f, 0, 0.35f);
        if (inBar > 2) p_.chord(piano, bar.b0 + 1.5, 0.4, c, 0.5f, 12, 0.4f);
        if (inBar > 3) p_.chord(piano, bar.b0 + 2.75, 1.0, c, 0.6f, 12, 0.4f);
        // While the lamp wakes the bass holds the tonic under the chords;
        // the main part walks with them.
        const int root = main ? c.bass : kCmaj7.bass;
        p_.note(bass, bar.b0, 1.3, float(root), 0.85f);
        if (inBar > 1) p_.note(bass, bar.b0 + 1.5, 0.4, float(root + 7), 0.6f);
        if (inBar > 2) p_.note(bass, bar.b0 + 2.0, 1.3, float(root + 12), 0.7f);
        if (inBar > 3) p_.note(bass, bar.b0 + 3.5, 0.4, float(root + (main ? (bar.index % 2 ? -2 : 11) : 7)), 0.6f);
        if (main) {
            drumBar(p_, bar.b0, inBar, Groove::Shuffle, 1.0f, bar.index);
        } else {
            // The lamp wakes: rim and shaker first, the full kit from bar 3.
            drumBar(p_, bar.b0, inBar, bar.index < 2 ? Groove::HalfTime : Groove::Shuffle, 0.85f, bar.index);
        }
        if (main) {
            // Glass plucks high above, in eighths.
            Instrument g = glass;
            for (int e = 0; e < inBar * 2; ++e) {
                g.channel.pan = e % 2 ? 0.55f : -0.55f;
                p_.note(g, bar.b0 + e * 0.5 + 0.25, 0.3, float(c.notes[kGlass[e]] + 24), e % 2 ? 0.3f : 0.4f);
            }
        }
    });
    if (main) {
        p_.melody(lead, first + 16, kLampLine, int(std::size(kLampLine)), 0.75f);
        p_.melody(lead, first + 32, kLampLine, int(std::size(kLampLine)), 0.8f, 2, first + 48);
        snareBuild(p_, first + flash + 1, first + beats - 0.5, 0.35f, 0.8f);
    }
}

// ---- Climax and the end ---------------------------------------------------------------------

void Arranger::finale(int first, int beats) {
    static constexpr Chord kProgression[7] = {kF, kG, kAm, kAm, kF, kG, kE};
    SubtractivePatch gatePatch = stabPatch(2200.0f);
    gatePatch.decay = 0.09f;
    gatePatch.sustain = 0.35f;
    gatePatch.filterDecay = 0.12f;
    const Instrument gated = subtractive(gatePatch, {0.3f, 0.0f, 0.15f, 0.0f, true});
    const Instrument bass = subtractive(bassPatch(380.0f, 2.5f, 0.12f), {0.4f, 0.0f, 0.0f, 0.0f, true});
    const Instrument lead = subtractive(leadPatch(2600.0f), {0.32f, 0.15f, 0.4f, 0.4f, true});
    const Instrument arp = subtractive(arpPatch(1900.0f), {0.15f, -0.5f, 0.08f, 0.0f, true});
    constexpr int kLastBar = 7; // the last chord lands here and rings out
    forEachBar(first, beats, [&](const Bar& bar) {
        if (bar.index >= kLastBar) {
            return;
        }
        const Chord& c = kProgression[bar.index];
        drumBar(p_, bar.b0, 4, bar.index < 4 ? Groove::Driving : Groove::Straight, bar.index < 4 ? 1.0f : 1.1f,
                bar.index);
        // The chords gated in sixteenths, a trance pulse under the theme.
        chop(gated, bar.b0, 4, c, "X.xxX.xxX.xxX.xx", 1.0f);
        for (int b = 0; b < 4; ++b) {
            p_.note(bass, bar.b0 + b + 0.5, 0.4, float(c.bass), 0.85f);
            p_.note(bass, bar.b0 + b + 0.75, 0.2, float(c.bass + 12), 0.5f);
        }
        Instrument a = arp;
        for (int s = 0; s < 16; ++s) {
            a.channel.pan = s % 2 ? 0.5f : -0.5f;
            p_.note(a, bar.b0 + s * 0.25, 0.2, float(c.notes[(s * 3) % 4] + 12), 0.7f);
        }
    });
    p_.melody(lead, first, kThemeAnswer + 4, int(std::size(kThemeAnswer)) - 4, 0.85f, 0, first + 12);
    p_.melody(lead, first + 12, kMainTheme, int(std::size(kMainTheme)), 0.8f, 0, first + 4 * kLastBar);
    // The climax: the theme doubled an octave up, on the other side.
    Instrument high = lead;
    high.channel.pan = -0.35f;
    high.channel.gain = 0.16f;
    p_.melody(high, first + 12, kMainTheme, int(std::size(kMainTheme)), 0.8f, 12, first + 4 * kLastBar);
    // The last chord: held for a bar with a final crash, then released,
    // decaying on its own (a long release) well before the picture ends.
    const double end = first + 4 * kLastBar;
    constexpr double kHeld = 4.0;
    SubtractivePatch lastPatch = padPatch(1600.0f);
    lastPatch.release = 2.6f;
    const Instrument lastPad = subtractive(lastPatch, {0.26f, 0.0f, 0.8f, 0.0f, true});
    p_.chord(lastPad, end, kHeld, kAm9, 1.0f, 0, 0.5f);
    p_.note(bass, end, 1.5, float(kAm.bass), 0.8f);
    Instrument bell = fm(bellPatch(), {0.26f, 0.0f, 0.7f, 0.3f, true});
    bell.fm.decay = 3.0f;
    p_.note(bell, end, kHeld, float(69), 0.7f);
    p_.note(bell, end, kHeld, float(76), 0.5f);
    p_.kick(end, 0.9f, 0.3f, 0.0f);
    p_.crashAt(beatToSeconds(end), 0.8f);
    p_.impactAt(beatToSeconds(end), 0.55f);
}

// The key of each section, in semitones above the written A minor (or its
// C major): each scene has a tonal colour of its own, spread round the
// circle of fifths, while the neighbours mostly stay close. The car's cuts
// step up from cut to cut, the lamp's main part lifts a semitone, and the
// finale rises into B minor.
constexpr int kSectionKeys[kMusicSectionCount] = {
    0,  // board game: A minor
    -3, // alley: F# minor
    -2, // hall: G minor, building
    3,  //   into the drop a fourth up, in C minor
    2,  // car: B minor,
    3,  //   C minor,
    4,  //   C# minor,
    5,  //   D minor
    6,  // control room: E-flat minor
    -4, // closer: F minor
    1,  // liquid: B-flat minor,
    7,  //   then a tritone away and higher, E minor
    4,  // pop: E major
    0,  // desk lamp: C major
    1,  //   its main part a semitone up, D-flat major
    2,  // finale: B minor
};

// Each section's kit: the weight its kick's body is tuned near, how long it
// rings and how hard it leads the groove, and how bright its metal is (the
// car and the machines hiss and ride; the game, the breakdown and the lamp
// keep their hats soft). The dub, the wheel close-up and
// the liquid drop a deep boom; the car's chase, the machines and the pop a
// short, punchy knock. Where the bass already carries the lows (the alley,
// the car's pumping sixteenths) the kick stays back.
struct Kit {
    float bodyHz;
    float decayScale;
    float level;
    float metal;
};
constexpr Kit kSectionKits[kMusicSectionCount] = {
    {62.0f, 0.9f, 2.0f, 0.6f},  // board game
    {50.0f, 1.0f, 1.0f, 1.0f},  // alley
    {75.0f, 1.0f, 1.4f, 0.6f},  // hall opening
    {55.0f, 1.0f, 1.7f, 1.2f},  // hall drop
    {80.0f, 0.7f, 1.0f, 1.8f},  // car: low front
    {90.0f, 0.7f, 1.7f, 1.8f},  //   side tracking
    {50.0f, 1.2f, 1.4f, 1.8f},  //   wheel close-up
    {85.0f, 0.7f, 1.4f, 1.8f},  //   chase
    {95.0f, 0.6f, 1.7f, 1.8f},  // control room
    {50.0f, 1.2f, 2.0f, 0.6f},  // closer
    {45.0f, 1.3f, 1.2f, 0.6f},  // liquid
    {60.0f, 1.0f, 1.4f, 1.0f},  //   its shuffle
    {80.0f, 0.7f, 1.8f, 0.7f},  // pop
    {82.0f, 0.9f, 1.8f, 0.6f},  // desk lamp
    {58.0f, 1.0f, 1.8f, 0.6f},  //   its main part
    {55.0f, 1.1f, 1.6f, 1.5f},  // finale
};

void Arranger::compose() {
    for (int s = 0; s < kMusicSectionCount; ++s) {
        p_.setKey(kSectionKeys[s]);
        const Kit& kit = kSectionKits[s];
        p_.setKick(kit.bodyHz, kit.decayScale, kit.level);
        p_.setMetal(kit.metal);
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
    p_.setKey(0);
    p_.setKick(55.0f, 1.0f, 1.0f);
    p_.setMetal(1.0f);
    for (const MusicAccent& a : kMusicAccents) {
        breathBefore(p_, a);
        accentHit(p_, a);
    }
}

} // namespace

void composeMusic(MixBus& mix) {
    Arranger arranger(mix);
    arranger.compose();
}

} // namespace orv::audiogen
