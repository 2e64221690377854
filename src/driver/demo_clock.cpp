#include "driver/demo_clock.h"

namespace orv {

int32_t DemoClock::now() {
    if (!useMusicTime) return static_cast<int32_t>(source_.tickCountMs() + static_cast<uint32_t>(tickOffset_));

    const int32_t music = source_.musicTimeMs();
    const uint32_t tick = source_.tickCountMs();
    if (!primed_ || music != lastMusic_) {
        primed_ = true;
        lastMusic_ = music;
        lastChangeTick_ = tick;
        return music;
    }
    if (tick - lastChangeTick_ > kStallMs) {
        // The stream has stalled: continue from where it stood, on ticks,
        // for the rest of the run. The value stays continuous.
        fellBack_ = true;
        useMusicTime = false;
        tickOffset_ = lastMusic_ - static_cast<int32_t>(lastChangeTick_);
        return static_cast<int32_t>(tick + static_cast<uint32_t>(tickOffset_));
    }
    return music;
}

}  // namespace orv
