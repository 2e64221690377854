// Drum patterns, fills, breaths and accents; see patterns.h.
#include "patterns.h"

#include "drums.h"
#include "tempo_map.h"

#include <cmath>

namespace orv::audiogen {

// Each hit is placed at b0 plus an offset in beats and goes through the player, with `energy`
// scaling its velocity. In a short bar, hits that would fall past its end must be left out, or
// they would sound over the next section.
void drumBar(Player& p, double b0, int beats, Groove groove, float energy, int bar) {
    // `bar` counts from 0, so the fill falls in bars 3, 7, 11 and so on. A short bar gets none,
    // since the fill sits on the fourth beat.
    const bool fillBar = bar % 4 == 3 && beats == 4;
    switch (groove) {
    case Groove::Straight:
        for (int b = 0; b < beats; ++b) {
            p.kick(b0 + b, 0.9f * energy);
            if (b % 2 == 1) {
                p.clap(b0 + b, 0.8f * energy);
            }
            p.hat(b0 + b + 0.5, 0.55f * energy, true, 0.3f);
            p.hat(b0 + b + 0.75, 0.25f * energy, false, -0.35f);
        }
        break;
    case Groove::Driving:
        for (int b = 0; b < beats; ++b) {
            p.kick(b0 + b, 0.95f * energy);
            if (b % 2 == 1) {
                p.snare(b0 + b, 0.75f * energy);
                p.clap(b0 + b, 0.45f * energy);
            }
            for (int s = 0; s < 4; ++s) {
                // The third sixteenth, s == 2, is the off-beat: it is accented and coincides with
                // the ride below.
                p.hat(b0 + b + s * 0.25, (s == 2 ? 0.5f : 0.22f) * energy, false, s % 2 ? 0.4f : -0.2f);
            }
            p.ride(b0 + b + 0.5, 0.5f * energy);
        }
        break;
    case Groove::Broken:
        p.kick(b0, 0.95f * energy);
        // The guards compare `beats` with each hit's offset: a two-beat bar keeps the kicks at 0
        // and 0.75 and the snare at 1, and drops everything from beat 2 on.
        if (beats > 1) p.kick(b0 + 0.75, 0.55f * energy, 0.15f, 0.3f);
        if (beats > 2) p.kick(b0 + 2.5, 0.8f * energy);
        if (beats > 1) p.snare(b0 + 1, 0.7f * energy, 0.35f);
        if (beats > 3) p.snare(b0 + 3, 0.75f * energy, 0.35f);
        if (beats > 3 && bar % 2 == 1) p.snare(b0 + 3.75, 0.3f * energy, 0.3f);
        for (int s = 0; s < beats * 4; ++s) {
            // The sixteenth on the beat itself is skipped, leaving it to the kick and snare.
            // Off-beat eighths are louder than the sixteenths around them, and in a full bar steps
            // 3, 6, 9 and 15 go left, the others right.
            if (s % 4 != 0) {
                p.hat(b0 + s * 0.25, (s % 2 ? 0.2f : 0.34f) * energy, false, (s % 3 == 0) ? -0.45f : 0.45f);
            }
        }
        break;
    case Groove::HalfTime:
        p.kick(b0, 0.75f * energy, 0.25f, 0.4f);
        if (beats > 2) p.snare(b0 + 2, 0.6f * energy, 0.6f);
        if (beats > 3 && bar % 2 == 1) p.kick(b0 + 3.5, 0.45f * energy, 0.2f, 0.25f);
        for (int b = 0; b < beats; ++b) {
            p.hat(b0 + b + 0.5, 0.22f * energy, false, 0.35f);
            p.shaker(b0 + b + 0.25, 0.2f * energy, -0.5f);
            p.shaker(b0 + b + 0.75, 0.25f * energy, 0.5f);
        }
        break;
    case Groove::Shuffle: {
        constexpr double kSwing = 0.08; // late off-beat sixteenths
        p.kick(b0, 0.8f * energy, 0.22f, 0.4f);
        if (beats > 1) p.kick(b0 + 1.75, 0.45f * energy, 0.15f, 0.2f);
        if (beats > 2) p.kick(b0 + 2.5, 0.65f * energy, 0.2f, 0.3f);
        for (int b = 1; b < beats; b += 2) {
            p.snare(b0 + b, 0.55f * energy, 0.35f);
        }
        for (int s = 0; s < beats * 4; ++s) {
            // Only odd sixteenths move, so the hats of a beat fall at 0, 0.33, 0.5 and 0.83.
            const double at = b0 + s * 0.25 + (s % 2 ? kSwing : 0.0);
            // Step 6 of every eight opens the hat: beats 1.5 and 3.5 of a full bar.
            p.hat(at, (s % 2 ? 0.16f : 0.26f) * energy, s % 8 == 6, -0.3f);
        }
        break;
    }
    }
    // The fill is added on top of the groove and replaces none of its hits.
    if (fillBar) {
        // The last beat of a phrase: a little run of snare and toms.
        p.snare(b0 + 3.5, 0.45f * energy, 0.3f);
        p.tom(b0 + 3.75, 0.55f * energy, 150.0f);
    }
}

// `toBeat` is exclusive: the velocity approaches toVelocity without reaching it, and the closing
// hit is left to the caller. An empty or reversed range plays nothing and never reaches the
// division.
void snareBuild(Player& p, double fromBeat, double toBeat, float fromVelocity, float toVelocity) {
    double b = fromBeat;
    // The small margin keeps rounding in the summed steps from letting an extra hit through at
    // toBeat.
    while (b < toBeat - 1e-6) {
        const float u = float((b - fromBeat) / (toBeat - fromBeat));
        p.snare(b, fromVelocity + (toVelocity - fromVelocity) * u, 0.15f);
        b += (toBeat - b) > 1.0 ? 0.5 : 0.25;
    }
}

void turnaroundFill(Player& p, double b0, int beats, float energy) {
    p.kick(b0, 0.9f * energy);
    // Toms falling from high to low on the eighths, then two snare
    // sixteenths: short and bright, so the low toms have died away by the
    // downbeat that follows.
    const int eighths = beats * 2 - 1;
    // Two beats give toms at 0.5 and 1.0, three give them at 0.5 to 2.0, the last near 95 Hz. The
    // loop stops before the final half beat, which belongs to the two snares.
    for (int i = 1; i < eighths; ++i) {
        p.tom(b0 + i * 0.5, (0.55f + 0.05f * float(i)) * energy, 190.0f * std::pow(0.84f, float(i)));
    }
    p.snare(b0 + beats - 0.5, 0.6f * energy, 0.3f);
    p.snare(b0 + beats - 0.25, 0.75f * energy, 0.3f);
    p.hat(b0 + 0.5, 0.4f * energy, true);
}

void breathBefore(Player& p, const MusicAccent& a) {
    // The breath ends where the gap begins, not on the accent. For the accent at 26000 ms with a
    // 60 ms gap, the riser runs from 24.54 s to 25.94 s.
    const double end = (a.timeMs - a.gapMs) / 1000.0;
    switch (a.breath) {
    case Breath::None:
    case Breath::Stop:
        break;
    case Breath::Riser:
        p.riserInto(end, 1.4f, 0.5f);
        break;
    case Breath::Swell:
        p.reverseCymbalInto(end, 1.1f, 0.8f);
        break;
    case Breath::Fill:
    {
        // Snare sixteenths over the last beat and a half, growing, then a
        // low tom just before the gap.
        const double last = secondsToBeat(end);
        // The span is 1.25 beats, so the hits fall at 0, 0.5, 0.75 and 1.0 beats into it with
        // velocities 0.3, 0.48, 0.57 and 0.66. The tom then takes the excluded end point.
        snareBuild(p, last - 1.5, last - 0.25, 0.3f, 0.75f);
        p.tom(last - 0.25, 0.8f, 95.0f);
        break;
    }
    }
}

// Accents are placed by seconds, not by beat, so they stay on the picture's cuts whatever the
// tempo map does. impactAt also ducks the music, so only the flash roll, which has no impact, asks
// for a duck itself.
void accentHit(Player& p, const MusicAccent& a) {
    const double t = a.timeMs / 1000.0;
    switch (a.kind) {
    case AccentKind::PartStart:
        if (a.timeMs == 0) {
            // The opening: a soft, deep bloom rather than a bang.
            p.impactAt(t, 0.4f);
            p.crashAt(t, 0.25f);
        } else {
            p.impactAt(t, 0.8f);
            p.crashAt(t, 0.9f);
        }
        break;
    case AccentKind::FlashRoll: {
        // A flam of toms and snare that starts the fade to white, rolling
        // into the cut.
        renderSnare(p.scratch(), 1.0f, 0.12f, p.nextSeed());
        // Each sound must be placed before the next render, because they share the player's one
        // scratch buffer.
        p.place({0.7f, 0.0f, 0.2f, 0.0f, false}, Player::frameAtSeconds(t), p.scratch());
        renderTom(p.scratch(), 1.0f, 110.0f, p.nextSeed());
        p.place({0.7f, -0.3f, 0.3f, 0.0f, false}, Player::frameAtSeconds(t), p.scratch());
        // Two more snares follow 60 and 120 ms later, at velocities 0.65 and 0.75, moving from
        // slightly left to slightly right.
        for (int i = 1; i < 3; ++i) {
            renderSnare(p.scratch(), 0.55f + 0.1f * float(i), 0.08f, p.nextSeed());
            p.place({0.55f, 0.2f * float(i) - 0.3f, 0.2f, 0.0f, false}, Player::frameAtSeconds(t + 0.06 * i),
                    p.scratch());
        }
        // The dip is as long as the roll's lead: from 78320 ms to the cut at 78560 ms is 0.24 s.
        p.duckAt(t, 0.7f, 0.24f);
        break;
    }
    case AccentKind::FlashRiser:
        p.impactAt(t, 0.75f);
        p.crashAt(t, 0.5f);
        break;
    }
}

} // namespace orv::audiogen
