// How alike the music sounds beat by beat: each beat's harmony (pitch
// classes), timbre (third-octave amplitudes) and rhythm (the four main
// bands in each sixteenth), compared between every two beats. From it, how
// alike different sections are against how alike a section is to itself,
// and how much each beat changes the music (novelty: the four beats before
// against the four after), so a part start can be judged against every
// other beat.
//
// Measurement only: nothing here shapes the sound.
#pragma once

#include "sound_reading.h"
#include "track_figures.h"

#include <array>
#include <vector>

namespace orv::audiogen {

// One section's share of the two means, by feature (chroma, timbre, rhythm),
// and its mean rhythm picture (sixteenth-major: slot * 4 + band, bands as
// in the track profile, unit length): where a section reads like the others.
struct SectionLikeness {
    std::array<double, 3> within{};  // its beats against each other
    std::array<double, 3> between{}; // its beats against the other sections', mean over sections
    std::array<double, 16> rhythm{};
};

struct BeatLikeness {
    double meanWithin = 0.0;  // mean similarity of two different beats of one section
    double meanBetween = 0.0; // mean similarity of two beats of different sections
    std::vector<double> novelty; // per global beat (0 where fewer than four beats lie on a side)
    // Per section (0 for the first): the share of all beats whose novelty is
    // below that of the section's first beat.
    std::vector<double> partStartRank;
    std::vector<SectionLikeness> sections;
};

BeatLikeness beatLikeness(const DecodedMp3& music, const TrackProfile& profile);

} // namespace orv::audiogen
