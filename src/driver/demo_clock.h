// DemoClock: the time the timeline is played against, in milliseconds.
// Normally the music's playing position, so picture and sound stay in step;
// after a start-part seek (or in capture mode) the tick count. If the music
// position stops advancing for more than two seconds, the clock carries on
// from the last position on the tick count instead of freezing the demo.
#pragma once

#include <cstdint>

namespace orv {

// Where the clock's readings come from (the sound library and the platform
// in the program; a script in tests).
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual int32_t musicTimeMs() = 0;
    virtual uint32_t tickCountMs() = 0;
};

class DemoClock {
public:
    static constexpr uint32_t kStallMs = 2000;

    explicit DemoClock(ClockSource& source) : source_(source) {}

    bool useMusicTime = true;

    // The current clock value. Reads the music position (with the stall
    // fallback) or the tick count, as useMusicTime says.
    int32_t now();

    // True once a stalled music position made the clock switch to ticks.
    bool fellBackToTicks() const { return fellBack_; }

private:
    ClockSource& source_;
    bool primed_ = false;
    bool fellBack_ = false;
    int32_t lastMusic_ = 0;
    uint32_t lastChangeTick_ = 0;
    int32_t tickOffset_ = 0;
};

}  // namespace orv
