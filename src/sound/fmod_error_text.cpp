// The sound library's error texts, exactly as the demo shows them in its
// failure boxes. Index = error code.
#include "sound/sound_library.h"

namespace orv {

namespace {

// The order of the entries is the contract: a text inserted or moved in the middle shifts the
// message of each code after it.
constexpr const char* kErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

constexpr int kErrorTextCount = static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
// Ties the table's length to the highest code, so adding or dropping an entry alone stops the
// build. It compares counts only: two swapped texts still compile.
static_assert(kErrorTextCount == FMOD_ERR_MEDIAPLAYER + 1);

}  // namespace

const char* fmodErrorText(int code) {
    // Codes outside the table get a fixed text instead of an out-of-bounds read. With 20 entries,
    // 19 is the last code looked up; 20 and -1 both give "Unknown error".
    if (code < 0 || code >= kErrorTextCount) return "Unknown error";
    return kErrorTexts[code];
}

}  // namespace orv
