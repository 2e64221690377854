// The tempo map: the time of every beat of the track. Part starts are fixed
// times and each section holds a whole number of beats (music_plan.h), so
// each section has its own tempo, held steady from its first beat to the
// next part start: the tempo changes only where the picture cuts to a new
// part, never drifts inside one. The section tables are chosen so that
// every section's tempo lies within 140-160 BPM.
//
// Computed once on first use, the same on every run. No sound here.
#pragma once

#include <vector>

namespace orv::audiogen {

// Seconds of beats 0 .. (total beats of the sections), the last being the
// end of the last section (kMusicEndMs).
const std::vector<double>& beatTimes();

// Time in seconds of a fractional global beat: linear within a beat; before
// the first beat and past the last, the nearest beat's length continues.
double beatToSeconds(double beat);

// The fractional beat at a time: the inverse of beatToSeconds.
double secondsToBeat(double seconds);

} // namespace orv::audiogen
