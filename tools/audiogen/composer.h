// The arrangement: walks the section map and the accent table of
// music_plan.h and plays every note and drum hit of the track onto a MixBus.
// Each mood has its own small set of instruments and patterns; harmony stays
// in A minor (with its relative C major for the pop part), so the sections
// join as one piece.
//
// It renders notes; mixing the buses down and limiting is music.cpp's job.
#pragma once

#include "mix_bus.h"

namespace orv::audiogen {

// Plays the whole piece onto `mix`, which must hold at least
// kMusicLengthMs of frames. Deterministic.
void composeMusic(MixBus& mix);

} // namespace orv::audiogen
