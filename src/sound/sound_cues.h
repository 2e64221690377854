// The demo's two sound effects and the three timed cues that play them:
// loading the samples at start-up, checking the cues once per loop iteration
// after the frame is presented, and freeing at shutdown. It does not own the
// music stream or the clock (the driver does). Main thread only; checking
// the cues allocates nothing.
#pragma once

#include <cstdint>

#include "sound/sound_library.h"

namespace orv {

// Sample slots of SoundEffects::samples.
constexpr int kSpeechSample = 0;  // "speech.wav"
constexpr int kKimbleSample = 1;  // "kimble.wav"

// One timed effect: plays `sample` once, on the first check at or past
// `frame`, if the run's start part is at most `maxStartPart`.
struct SoundCue {
    int32_t frame;
    int sample;
    int maxStartPart;
    bool played;
};

// Every cue may be due at one check (a frame jump past all of them): room
// for this many fired cues is always enough.
constexpr int kSoundCueCount = 3;

struct SoundEffects {
    FSOUND_SAMPLE* samples[2] = {nullptr, nullptr};
    SoundCue cues[kSoundCueCount] = {
        {2925, kSpeechSample, 9, false},  // the voice over "closer.sol", unless started at part 10 or later
        {224, kKimbleSample, 0, false},   // first dome pop of "kimble.sol", full runs only
        {373, kKimbleSample, 0, false},   // second dome pop
    };
};

// Loads "speech.wav" then "kimble.wav" (slot FSOUND_FREE, mode FSOUND_2D,
// length 0) through the library, so through its file callbacks. A sample
// that fails leaves a null handle; its cues then do nothing.
void loadSoundSamples(SoundLibrary& library, SoundEffects& effects);

// Plays every cue, in table order, whose frame has been reached, that has not
// played yet and whose start-part condition holds. A frame jump past several
// thresholds fires all of them in this one call. Play results are ignored.
void runSoundCues(SoundLibrary& library, SoundEffects& effects, int32_t currentFrame, int startPart);

// The rule runSoundCues plays by, without playing: marks every cue due at
// this check as played and writes the sample slots of the cues that fire, in
// table order, into slots (room for `capacity`; kSoundCueCount is enough).
// Returns how many fired. A recording uses it to place the samples in its
// soundtrack exactly where the live run would start them.
int takeDueSoundCues(SoundEffects& effects, int32_t currentFrame, int startPart, int* slots, int capacity);

// Frees the speech sample. The "kimble.wav" sample stays with the library
// until FSOUND_Close releases it.
void freeSoundSamples(SoundLibrary& library, SoundEffects& effects);

}  // namespace orv
