// The arrangement: walks the section map and the accent table of
// music_plan.h and plays every note and drum hit of the track onto a MixBus.
// Each mood has its own small set of instruments and patterns; the written
// harmony is A minor (with its relative C major), and each section plays it
// in a key of its own, so the scenes differ in colour while the themes tie
// them together.
//
// It renders notes; mixing the buses down and limiting is music.cpp's job.
#pragma once

#include "mix_bus.h"

namespace orv::audiogen {

// Plays the whole piece onto `mix`, which must hold at least
// kMusicLengthMs of frames. Deterministic.
void composeMusic(MixBus& mix);

} // namespace orv::audiogen
