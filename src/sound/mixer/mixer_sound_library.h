// The real sound back end: SoundLibrary on SDL2_mixer. Reports interface
// version 3.33. Output is 16-bit stereo at the requested rate with a
// 1024-frame mixing buffer; streams play through SDL_mixer's music channel
// (one stream plays at a time), samples on its mixing channels. The 8-bit,
// mono and loop mode bits are accepted and ignored: streams play once in the
// output format.
//
// FSOUND_Stream_GetTime is a MusicClock fed from the mixer's post-mix hook:
// the position heard now, smooth and monotonic, corrected for the buffer
// lead; a stalled output shows as a position that stands still. Seeks are
// applied at the next mixing buffer and are sample-exact.
//
// Calls are main-thread only. The file callbacks are called on the main
// thread while loading and on SDL's audio thread while a stream plays.
#pragma once

#include <memory>

#include "sound/sound_library.h"

namespace orv {

// A new, uninitialised library; FSOUND_Init opens the output. Destroying it
// closes whatever is still open.
std::unique_ptr<SoundLibrary> createMixerSoundLibrary();

}  // namespace orv
