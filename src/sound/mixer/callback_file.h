// SDL_RWops over the sound library's five file callbacks, so that SDL_mixer
// reads "music.mp3" and the samples through whatever the demo installed
// (normally the DataStorage) instead of the disk. Each RWops carries its own
// copy of the callbacks and its handle: nothing is shared between files, so
// SDL's audio thread may read one while the main thread opens another.
#pragma once

#include <SDL2/SDL_rwops.h>

#include "sound/sound_library.h"

namespace orv {

struct FileCallbacks {
    FSOUND_OPENCALLBACK open = nullptr;
    FSOUND_CLOSECALLBACK close = nullptr;
    FSOUND_READCALLBACK read = nullptr;
    FSOUND_SEEKCALLBACK seek = nullptr;
    FSOUND_TELLCALLBACK tell = nullptr;

    bool complete() const { return open && close && read && seek && tell; }
};

// A new RWops over the file `name` opened through `callbacks`; null if the
// open callback answers 0 (nothing is allocated then). Closing the RWops
// closes the file. Without complete callbacks the name is opened from disk,
// as the library does before callbacks are installed.
SDL_RWops* openCallbackFile(const FileCallbacks& callbacks, const char* name);

}  // namespace orv
