// Drum patterns and the hits shared by the sections: one bar of each groove
// (with a fill every fourth bar), snare builds, the turnaround fill of a
// short bar, the breath before each accent and the accent hits themselves.
// The arrangement decides which groove plays where; these only say how a
// bar of it goes.
#pragma once

#include "music_plan.h"
#include "player.h"

namespace orv::audiogen {

enum class Groove : std::uint8_t {
    Straight, // four on the floor, off-beat open hat, clap on two and four
    Driving,  // four on the floor with sixteenth hats and a ride
    Broken,   // syncopated kick, snare on two and four, ghost notes
    HalfTime, // kick on one, snare on three, sparse hats
    Shuffle,  // swung sixteenths, kick on one and the and-of-two
};

// One bar of `beats` beats (4, or 2-3 for a short bar) from `b0`. `bar`
// counts bars within the section: every fourth bar ends in a small fill.
void drumBar(Player& p, double b0, int beats, Groove groove, float energy, int bar);

// Eighths, then sixteenths for the last beat, swelling towards `toBeat`.
void snareBuild(Player& p, double fromBeat, double toBeat, float fromVelocity, float toVelocity);

// A short bar (2 or 3 beats) that turns the music round into the next
// section: toms and snare, the kick on its first beat.
void turnaroundFill(Player& p, double b0, int beats, float energy);

// What plays in the last moments before an accent (riser, reversed
// cymbal, drum fill, or nothing for a stop).
void breathBefore(Player& p, const MusicAccent& accent);

// The hit on an accent: crash, impact and kick on a cut; a snare-and-tom
// flam that starts the fade to white; an impact that starts a riser.
void accentHit(Player& p, const MusicAccent& accent);

} // namespace orv::audiogen
