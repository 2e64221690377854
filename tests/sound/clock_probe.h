// ClockProbe: measures FSOUND_Stream_GetTime of the SDL2_mixer back end
// against what the output device has taken, independently of the back end:
// an SDL_mixer post effect stamps every buffer the device takes, and the
// audible music position at a wall time is rebuilt from those stamps (the
// dummy and disk drivers play a buffer from the moment they take it).
// For the mixer tests and the clock benchmark only.
//
// What the comparison does not depend on: when the reading thread runs.
// Each read is bracketed by the wall time before and after it, and counts
// as off only by how far it lies outside the positions audible in that
// bracket, so a read held up by the scheduler is not an error. On the audio
// thread the back end stamps each buffer in SDL_mixer's post-mix hook, which
// runs right after this probe's post effect in the same callback with no
// lock or call between them: the two stamps differ by the few instructions
// in between, not by how late the callback came.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sound/sound_library.h"

namespace orv::test {

struct ClockStats {
    int samples = 0;
    double spanMs = 0.0;          // wall time covered by the compared samples
    bool monotonic = true;
    double maxStepMs = 0.0;       // largest rise between two reads
    double maxJumpMs = 0.0;       // largest rise beyond the wall time between two reads
    double maxErrorMs = 0.0;      // largest distance of a read from the positions audible during it
    double meanErrorMs = 0.0;     // mean of that distance, signed (negative: behind)
    double deviceRate = 0.0;      // device frames per wall second / 44100
};

class ClockProbe {
public:
    // Call after FSOUND_Init and before FSOUND_Stream_Play of the stream.
    ClockProbe();
    ~ClockProbe();
    ClockProbe(const ClockProbe&) = delete;
    ClockProbe& operator=(const ClockProbe&) = delete;

    // Reads the clock about every millisecond for `durationMs` of wall time
    // and compares each read with the positions audible while it ran.
    // Reads in the first 100 ms of music are left out of the error.
    ClockStats run(SoundLibrary& library, FSOUND_STREAM* stream, double durationMs);

private:
    struct Mix {
        double wallMs;
        int64_t framesBefore;
        int frames;
        bool music;
    };
    static void effect(int channel, void* buffer, int length, void* self);

    std::vector<Mix> mixes_;
    std::atomic<size_t> count_{0};
    int64_t frames_ = 0;
    bool registered_ = false;
};

// Wall time in ms on the same counter as the back end.
double probeWallMs();

}  // namespace orv::test
