// SoundLibrary: the narrow seam between the demo and the sound library. The
// demo calls exactly these operations, named and numbered as the 3.x sound
// library API it was written against; a real back end (sound/mixer, on
// SDL2_mixer) and a test double (FakeSoundLibrary) implement them.
//
// This header declares the interface only: no back end, no file access and
// no timing policy live here. All operations are main-thread only, except
// that a back end may call the file callbacks from its own audio thread.
#pragma once

#include <cstdint>

namespace orv {

// Opaque handles. Back ends hand out pointers to their own records cast to
// these types; callers only compare them with null and pass them back.
struct FSOUND_STREAM;
struct FSOUND_SAMPLE;

// "Any free channel / slot" for the channel and sample index arguments.
constexpr int FSOUND_FREE = -1;

// Mode bits of streams and samples.
constexpr unsigned int FSOUND_LOOP_OFF = 0x00000001;
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x00000002;
constexpr unsigned int FSOUND_LOOP_BIDI = 0x00000004;
constexpr unsigned int FSOUND_8BITS = 0x00000008;
constexpr unsigned int FSOUND_16BITS = 0x00000010;
constexpr unsigned int FSOUND_MONO = 0x00000020;
constexpr unsigned int FSOUND_STEREO = 0x00000040;
constexpr unsigned int FSOUND_2D = 0x00002000;

// Error codes reported by FSOUND_GetError (texts: fmodErrorText).
enum : int {
    FMOD_ERR_NONE = 0,
    FMOD_ERR_BUSY = 1,
    FMOD_ERR_UNINITIALIZED = 2,
    FMOD_ERR_INIT = 3,
    FMOD_ERR_ALLOCATED = 4,
    FMOD_ERR_PLAY = 5,
    FMOD_ERR_OUTPUT_FORMAT = 6,
    FMOD_ERR_COOPERATIVELEVEL = 7,
    FMOD_ERR_CREATEBUFFER = 8,
    FMOD_ERR_FILE_NOTFOUND = 9,
    FMOD_ERR_FILE_FORMAT = 10,
    FMOD_ERR_FILE_BAD = 11,
    FMOD_ERR_MEMORY = 12,
    FMOD_ERR_VERSION = 13,
    FMOD_ERR_INVALID_PARAM = 14,
    FMOD_ERR_NO_EAX = 15,
    FMOD_ERR_NO_EAX2 = 16,
    FMOD_ERR_CHANNEL_ALLOC = 17,
    FMOD_ERR_RECORD = 18,
    FMOD_ERR_MEDIAPLAYER = 19,
};

// The fixed message text of an error code; "Unknown error" for any code
// outside 0..19. Never null; the text is static.
const char* fmodErrorText(int code);

// File callbacks. A file handle is an unsigned integer wide enough to hold a
// pointer; 0 means "no file". The library may call them from its own audio
// thread, so they must not touch shared mutable state.
using FSOUND_OPENCALLBACK = uintptr_t (*)(const char* name);
using FSOUND_CLOSECALLBACK = int (*)(uintptr_t handle);
using FSOUND_READCALLBACK = int (*)(void* buffer, int size, uintptr_t handle);
using FSOUND_SEEKCALLBACK = int (*)(uintptr_t handle, int position, signed char mode);
using FSOUND_TELLCALLBACK = int (*)(uintptr_t handle);

class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;

    // The interface version the back end implements (3.33 for the real one).
    virtual float FSOUND_GetVersion() = 0;
    // Opens the output. Non-zero on success; 0 with FSOUND_GetError set
    // (FMOD_ERR_INIT when there is no usable output device, FMOD_ERR_BUSY
    // when already initialised). Never blocks waiting for a device.
    [[nodiscard]] virtual signed char FSOUND_Init(int mixrate, int maxChannels, unsigned int flags) = 0;
    // The code of the last failure (0 if nothing has failed yet).
    virtual int FSOUND_GetError() = 0;
    // Routes every later open by name through these callbacks (all five or
    // none: null pointers restore the library's own disk access).
    virtual void FSOUND_File_SetCallbacks(FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close,
                                          FSOUND_READCALLBACK read, FSOUND_SEEKCALLBACK seek,
                                          FSOUND_TELLCALLBACK tell) = 0;

    // A stream over the named file, or null (FMOD_ERR_FILE_NOTFOUND when the
    // name cannot be opened, FMOD_ERR_FILE_FORMAT when it cannot be decoded,
    // FMOD_ERR_UNINITIALIZED before FSOUND_Init). Owned by the library until
    // FSOUND_Stream_Close or FSOUND_Close.
    [[nodiscard]] virtual FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned int mode,
                                                                int length) = 0;
    // Starts the stream; the channel it plays on, or -1 (error set).
    [[nodiscard]] virtual int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) = 0;
    // Moves the playing position to `ms` exactly. Non-zero on success.
    virtual signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms) = 0;
    // The position heard now, in ms; 0 for a null stream.
    virtual int FSOUND_Stream_GetTime(FSOUND_STREAM* stream) = 0;
    // Stops and releases the stream. Non-zero on success, 0 for null.
    virtual signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) = 0;

    // A sample loaded whole from the named file, or null (errors as for
    // streams). Owned by the library until FSOUND_Sample_Free or FSOUND_Close.
    [[nodiscard]] virtual FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned int mode,
                                                            int memlength) = 0;
    // Plays the sample once on a free channel; the channel, or -1.
    virtual int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) = 0;
    // Stops and releases the sample; null is ignored.
    virtual void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) = 0;

    // Releases every stream and sample still held and closes the output.
    // Handles given out before are invalid afterwards.
    virtual void FSOUND_Close() = 0;
};

}  // namespace orv
