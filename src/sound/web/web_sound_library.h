// The web build's sound back end: SoundLibrary on the browser's Web Audio.
// Streams and samples are read whole through the file callbacks and decoded
// by the browser (decodeAudioData), which trims an MP3's encoder delay and
// padding, so a position in the decoded buffer is the same sample a native
// MP3 decoder gives for that time. Reports interface version 3.33.
//
// The page makes the AudioContext (inside the user's click, which the
// browser requires for sound) and hands it over as Module.audioContext;
// without it FSOUND_Init fails with FMOD_ERR_INIT.
//
// Decoding is asynchronous. A stream opened before its decoding has finished
// plays from the moment it has, and reads position 0 until then; the program
// avoids that wait by predecoding its music before the run starts
// (webSoundPredecode). FSOUND_Stream_GetTime is the position heard now, from
// the context's output timestamp: sample-exact, monotonic while playing.
//
// Main thread only (there is no other in the browser build).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sound/sound_library.h"

namespace orv {

std::unique_ptr<SoundLibrary> createWebSoundLibrary();

// Starts decoding these bytes (copied) as the file `name`; a later
// FSOUND_Stream_OpenFile or FSOUND_Sample_Load of the same name and size
// takes the decoded audio instead of decoding again.
void webSoundPredecode(const char* name, const uint8_t* bytes, size_t size);
// 0 while the predecoding of `name` runs, 1 when done, -1 when it failed
// (or was never started).
int webSoundPredecodeState(const char* name);

}  // namespace orv
