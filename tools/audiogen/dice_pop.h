// "kimble.wav": the plastic pop of the dice dome being pressed and springing
// back, then the die rattling against the dome and the board until it
// settles. Pure synthesis (modal resonators over noise clicks), mono.
#pragma once

#include <vector>

namespace orv::audiogen {

// Mono floats at kSampleRate, under a second, peak 0.85, fading in over 2 ms. Deterministic.
std::vector<float> renderDicePop();

} // namespace orv::audiogen
