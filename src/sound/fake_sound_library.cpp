// FakeSoundLibrary: scripted answers and a call log; see the header.
#include "sound/fake_sound_library.h"

#include <algorithm>
#include <cstdio>

namespace orv {

FakeSoundLibrary::FakeSoundLibrary() = default;
FakeSoundLibrary::~FakeSoundLibrary() = default;

int FakeSoundLibrary::openStreams() const { return static_cast<int>(streams_.size()); }
int FakeSoundLibrary::loadedSamples() const { return static_cast<int>(samples_.size()); }

void FakeSoundLibrary::record(std::string line) { calls.push_back(std::move(line)); }

// Compares addresses and never reads through the handle, so a null or already closed one can be
// passed in. The search sees only items still held, though a new item may be given the address of
// a freed one.
FakeSoundLibrary::Item* FakeSoundLibrary::find(const std::vector<std::unique_ptr<Item>>& items,
                                               const void* handle) const {
    for (const auto& item : items) {
        if (item.get() == handle) return item.get();
    }
    return nullptr;
}

// Logs the running number instead of the address, so the text is the same on every run. A closed
// or unknown handle reads "null", just like a null one.
std::string FakeSoundLibrary::nameOf(const FSOUND_STREAM* stream) const {
    const Item* item = find(streams_, stream);
    return item ? "stream#" + std::to_string(item->number) : "null";
}

std::string FakeSoundLibrary::nameOf(const FSOUND_SAMPLE* sample) const {
    const Item* item = find(samples_, sample);
    return item ? "sample#" + std::to_string(item->number) : "null";
}

float FakeSoundLibrary::FSOUND_GetVersion() {
    record("FSOUND_GetVersion()");
    return version;
}

signed char FakeSoundLibrary::FSOUND_Init(int mixrate, int maxChannels, unsigned int flags) {
    // Recorded before any check, so refused calls appear in the log too.
    record("FSOUND_Init(" + std::to_string(mixrate) + ", " + std::to_string(maxChannels) + ", " +
           std::to_string(flags) + ")");
    // A second call without FSOUND_Close in between is refused as busy, and this test comes before
    // the scripted initError.
    if (initialised_) {
        error_ = FMOD_ERR_BUSY;
        return 0;
    }
    // The scripted error is not used up: each call fails until the field is changed, and the
    // library stays uninitialised.
    if (initError != FMOD_ERR_NONE) {
        error_ = initError;
        return 0;
    }
    initialised_ = true;
    return 1;
}

int FakeSoundLibrary::FSOUND_GetError() {
    record("FSOUND_GetError()");
    // Neither reading nor a later success clears the code; it stays that of the last failure.
    return error_;
}

void FakeSoundLibrary::FSOUND_File_SetCallbacks(FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close,
                                                FSOUND_READCALLBACK read, FSOUND_SEEKCALLBACK seek,
                                                FSOUND_TELLCALLBACK tell) {
    // All five or nothing: a single null pointer clears the set. Only open and close are kept,
    // since no file contents are read here.
    const bool all = open && close && read && seek && tell;
    record(std::string("FSOUND_File_SetCallbacks(") + (all ? "set" : "cleared") + ")");
    open_ = all ? open : nullptr;
    close_ = all ? close : nullptr;
}

// The shared gate for streams and samples. Every refusal sets error_ before returning false, and
// the order of the checks decides which error is reported when several apply.
bool FakeSoundLibrary::openByName(const char* name) {
    if (!initialised_) {
        error_ = FMOD_ERR_UNINITIALIZED;
        return false;
    }
    // Null is tested first so that the lookup never receives it.
    if (!name || missingNames.count(name)) {
        error_ = FMOD_ERR_FILE_NOTFOUND;
        return false;
    }
    if (open_) {
        // Opens the file only to learn whether the callback finds it, 0 meaning it does not, and
        // closes it at once so that each successful open has its close.
        const uintptr_t handle = open_(name);
        if (handle == 0) {
            error_ = FMOD_ERR_FILE_NOTFOUND;
            return false;
        }
        (void)close_(handle);
    }
    // Checked after the callbacks, so a listed file that cannot be opened reports not found, and
    // one that can has still been through open and close.
    if (undecodableNames.count(name)) {
        error_ = FMOD_ERR_FILE_FORMAT;
        return false;
    }
    return true;
}

FSOUND_STREAM* FakeSoundLibrary::FSOUND_Stream_OpenFile(const char* name, unsigned int mode, int length) {
    char modeText[16];
    std::snprintf(modeText, sizeof modeText, "0x%X", mode);
    // A null name is replaced by text, because adding a null pointer to a std::string is
    // undefined.
    record(std::string("FSOUND_Stream_OpenFile(\"") + (name ? name : "(null)") + "\", " + modeText + ", " +
           std::to_string(length) + ")");
    if (!openByName(name)) return nullptr;
    auto item = std::make_unique<Item>();
    // Numbers are taken only after a successful open: if the first open fails, the next one that
    // succeeds still gets the first number.
    item->number = nextStream_++;
    item->fileName = name;
    streams_.push_back(std::move(item));
    // The handle is the address of the Item, cast and never used as a real stream. The Item is on
    // the heap behind a unique_ptr, so the handle stays valid when the vector grows.
    return reinterpret_cast<FSOUND_STREAM*>(streams_.back().get());
}

int FakeSoundLibrary::FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    record("FSOUND_Stream_Play(" + std::to_string(channel) + ", " + nameOf(stream) + ")");
    if (!find(streams_, stream)) {
        error_ = FMOD_ERR_INVALID_PARAM;
        return -1;
    }
    if (playError != FMOD_ERR_NONE) {
        error_ = playError;
        return -1;
    }
    // A channel of 0 or more is returned as given and leaves the counter alone; a negative one
    // takes the next number.
    return channel >= 0 ? channel : nextChannel_++;
}

signed char FakeSoundLibrary::FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms) {
    record("FSOUND_Stream_SetTime(" + nameOf(stream) + ", " + std::to_string(ms) + ")");
    if (!find(streams_, stream) || ms < 0) {
        error_ = FMOD_ERR_INVALID_PARAM;
        return 0;
    }
    // One position serves all streams: setting it through one handle changes what
    // FSOUND_Stream_GetTime returns for every open stream.
    streamTimeMs = ms;
    return 1;
}

// An unknown handle gives 0 without touching error_, so it looks the same as a stream at its
// start.
int FakeSoundLibrary::FSOUND_Stream_GetTime(FSOUND_STREAM* stream) {
    // Read every frame: not logged, so a frame log stays readable.
    return find(streams_, stream) ? streamTimeMs : 0;
}

signed char FakeSoundLibrary::FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    // Must come before the erase, after which nameOf would only find "null".
    record("FSOUND_Stream_Close(" + nameOf(stream) + ")");
    auto it = std::find_if(streams_.begin(), streams_.end(),
                           [stream](const auto& item) { return item.get() == static_cast<const void*>(stream); });
    if (it == streams_.end()) {
        error_ = FMOD_ERR_INVALID_PARAM;
        return 0;
    }
    // Destroys the Item, so closing the same handle again normally ends in the invalid parameter
    // branch above.
    streams_.erase(it);
    return 1;
}

FSOUND_SAMPLE* FakeSoundLibrary::FSOUND_Sample_Load(int index, const char* name, unsigned int mode,
                                                    int memlength) {
    char modeText[16];
    std::snprintf(modeText, sizeof modeText, "0x%X", mode);
    record("FSOUND_Sample_Load(" + std::to_string(index) + ", \"" + (name ? name : "(null)") + "\", " + modeText +
           ", " + std::to_string(memlength) + ")");
    if (!openByName(name)) return nullptr;
    auto item = std::make_unique<Item>();
    // Counted apart from streams, so a stream and a sample can carry the same number; the prefix
    // in the log tells them apart.
    item->number = nextSample_++;
    item->fileName = name;
    samples_.push_back(std::move(item));
    return reinterpret_cast<FSOUND_SAMPLE*>(samples_.back().get());
}

int FakeSoundLibrary::FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
    record("FSOUND_PlaySound(" + std::to_string(channel) + ", " + nameOf(sample) + ")");
    if (!find(samples_, sample)) {
        error_ = FMOD_ERR_INVALID_PARAM;
        return -1;
    }
    // Draws on the same counter as FSOUND_Stream_Play, so automatic channels never repeat between
    // streams and samples. playError is not consulted here.
    return channel >= 0 ? channel : nextChannel_++;
}

void FakeSoundLibrary::FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
    record("FSOUND_Sample_Free(" + nameOf(sample) + ")");
    auto it = std::find_if(samples_.begin(), samples_.end(),
                           [sample](const auto& item) { return item.get() == static_cast<const void*>(sample); });
    // There is no result to report failure with: an unknown handle is ignored and error_ stays as
    // it was, but the call is still logged.
    if (it != samples_.end()) samples_.erase(it);
}

void FakeSoundLibrary::FSOUND_Close() {
    record("FSOUND_Close()");
    // Frees everything still open, so old handles are no longer found and both counts return to 0.
    // The number counters, callbacks, last error and log carry on, so items opened after a new
    // FSOUND_Init get fresh numbers.
    streams_.clear();
    samples_.clear();
    initialised_ = false;
}

}  // namespace orv
