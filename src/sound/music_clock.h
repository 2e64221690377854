// MusicClock: turns a mixer's coarse view of the music (it learns the
// position only once per mixing buffer, and before the audio is heard) into
// the position heard now, in ms: monotonic between seeks, advancing smoothly
// with wall time inside a buffer, never running ahead of what was mixed.
//
// A stalled device or decoder shows as a position that stands still: this
// clock never runs on past what was mixed. Carrying on without the music is
// the demo clock's decision (driver/demo_clock.h), not this one's.
//
// Pure arithmetic: the caller supplies the mixer's report and the wall time.
// It neither reads the mixer nor keeps time itself. One caller thread.
#pragma once

#include <cstdint>

namespace orv {

// What the mixer knows about the music at one moment.
struct MixReport {
    // Bumped by every play and seek; a new epoch may move the clock backwards.
    uint32_t epoch = 0;
    // Where the epoch began (the position played from or seeked to).
    double startMs = 0.0;
    // Whether any audio of this epoch has reached the output yet; until then
    // the old audio (or nothing) is heard and the clock stays at startMs.
    bool mixed = false;
    // Music position heard at `heardAtWallMs` (the start of the last buffer
    // handed to the output, less any further output latency) and the end of
    // what has been mixed so far.
    double heardMs = 0.0;
    double mixedEndMs = 0.0;
    double heardAtWallMs = 0.0;
};

class MusicClock {
public:
    // The position heard at wall time `nowMs` (ms, any fixed origin).
    double read(const MixReport& report, double nowMs);

private:
    bool started_ = false;
    uint32_t epoch_ = 0;
    double last_ = 0.0;
};

}  // namespace orv
