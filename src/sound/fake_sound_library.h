// FakeSoundLibrary: the test double of SoundLibrary. It plays nothing; the
// test sets its version, its failures and the stream time, and reads back
// every call as one line of text ("FSOUND_PlaySound(-1, sample#2)") in call
// order. Opens by name go through the file callbacks when they are set (so a
// test archive decides which names exist); `missingNames` and
// `undecodableNames` fail regardless. Handles are numbered in order of
// creation from 1, streams and samples counted separately.
//
// Not a mixer: no timing, no threads, no decoding. Main thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sound/sound_library.h"

namespace orv {

class FakeSoundLibrary final : public SoundLibrary {
public:
    // What the test controls.
    float version = 3.33f;
    int initError = FMOD_ERR_NONE;        // FSOUND_Init fails with this code when non-zero
    int playError = FMOD_ERR_NONE;        // FSOUND_Stream_Play fails with this code when non-zero
    std::set<std::string> missingNames;      // open fails: FMOD_ERR_FILE_NOTFOUND
    std::set<std::string> undecodableNames;  // open fails: FMOD_ERR_FILE_FORMAT
    int streamTimeMs = 0;                 // what FSOUND_Stream_GetTime answers (a SetTime sets it)

    // What the test reads.
    std::vector<std::string> calls;
    bool initialised() const { return initialised_; }
    int openStreams() const;
    int loadedSamples() const;

    FakeSoundLibrary();
    ~FakeSoundLibrary() override;

    float FSOUND_GetVersion() override;
    signed char FSOUND_Init(int mixrate, int maxChannels, unsigned int flags) override;
    int FSOUND_GetError() override;
    void FSOUND_File_SetCallbacks(FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close, FSOUND_READCALLBACK read,
                                  FSOUND_SEEKCALLBACK seek, FSOUND_TELLCALLBACK tell) override;
    FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned int mode, int length) override;
    int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) override;
    signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms) override;
    int FSOUND_Stream_GetTime(FSOUND_STREAM* stream) override;
    signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) override;
    FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned int mode, int memlength) override;
    int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) override;
    void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) override;
    void FSOUND_Close() override;

    // "stream#N" / "sample#N" / "null": how a handle appears in `calls`.
    std::string nameOf(const FSOUND_STREAM* stream) const;
    std::string nameOf(const FSOUND_SAMPLE* sample) const;

private:
    struct Item {
        int number = 0;
        std::string fileName;
    };

    bool openByName(const char* name);
    void record(std::string line);
    Item* find(const std::vector<std::unique_ptr<Item>>& items, const void* handle) const;

    bool initialised_ = false;
    int error_ = FMOD_ERR_NONE;
    int nextStream_ = 1;
    int nextSample_ = 1;
    int nextChannel_ = 0;
    std::vector<std::unique_ptr<Item>> streams_;
    std::vector<std::unique_ptr<Item>> samples_;
    FSOUND_OPENCALLBACK open_ = nullptr;
    FSOUND_CLOSECALLBACK close_ = nullptr;
};

}  // namespace orv
