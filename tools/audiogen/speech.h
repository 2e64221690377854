// "speech.wav": espeak-ng speaks the closing line through its library in
// synchronous mode, then the voice is treated to sit in the music: pitched
// down, band-limited, doubled and given a hall reverb.
//
// espeak-ng keeps global state; call from one thread, once per process.
#pragma once

#include <vector>

namespace orv::audiogen {

inline constexpr const char* kSpokenLine = "Greetings to all who create.";

// Mono floats at kSampleRate, peak 0.7. Empty if espeak-ng cannot start
// (no voice data) or produces no audio.
std::vector<float> renderSpeech(const char* line);

} // namespace orv::audiogen
