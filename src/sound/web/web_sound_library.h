// The web build's sound back end: SoundLibrary on the browser's Web Audio.
// Streams and samples are read whole through the file callbacks and decoded
// by the browser (decodeAudioData), which trims an MP3's encoder delay and
// padding, so a position in the decoded buffer is the same sample a native
// MP3 decoder gives for that time. Reports interface version 3.33.
//
// Decoding needs no running audio context, so it happens while the program
// loads: files are decoded as they are opened or loaded (an offline context
// at 44.1 kHz), and webSoundDecoding() says when all are done. Sound plays in
// the AudioContext the page makes inside the viewer's click (browsers start
// sound only after a gesture) and hands over as Module.audioContext before
// the music starts; without it the music's Play fails with FMOD_ERR_INIT,
// and a browser without Web Audio fails FSOUND_Init the same way.
// FSOUND_Stream_GetTime is the position heard now, from the context's output
// timestamp: sample-exact, monotonic while playing.
//
// A silent library (for `nosound`, and runs on the virtual clock) touches no
// audio at all: it reads the files and plays nothing, and a playing stream's
// position runs on the page's clock.
//
// Main thread only (there is no other in the browser build).
#pragma once

#include <memory>

#include "sound/sound_library.h"

namespace orv {

std::unique_ptr<SoundLibrary> createWebSoundLibrary(bool silent);

// How many opened files are still being decoded (0 when all are ready).
int webSoundDecoding();

}  // namespace orv
