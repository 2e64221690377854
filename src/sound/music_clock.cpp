// Music clock arithmetic; see music_clock.h for the model.
#include "sound/music_clock.h"

#include <algorithm>

namespace orv {

double MusicClock::read(const MixReport& report, double nowMs) {
    double heard = report.startMs;
    if (report.mixed) {
        heard = report.heardMs + std::max(0.0, nowMs - report.heardAtWallMs);
        heard = std::min(heard, report.mixedEndMs);
        heard = std::max(heard, report.startMs);  // before that, old audio is still playing out
    }

    const bool newEpoch = !started_ || report.epoch != epoch_;
    if (newEpoch) {
        started_ = true;
        epoch_ = report.epoch;
        last_ = heard;
        lastAdvanceWallMs_ = nowMs;
        if (onWallTime_) {
            // A seek while on wall time re-bases the wall clock at the target.
            wallBaseMs_ = report.startMs;
            wallBaseAtMs_ = nowMs;
            last_ = wallBaseMs_;
        }
        return last_;
    }

    if (onWallTime_) {
        last_ = std::max(last_, wallBaseMs_ + (nowMs - wallBaseAtMs_));
        return last_;
    }

    if (heard > last_) {
        last_ = heard;
        lastAdvanceWallMs_ = nowMs;
    } else if (!report.playing) {
        lastAdvanceWallMs_ = nowMs;  // stopped or ended: standing still is right
    } else if (nowMs - lastAdvanceWallMs_ > kStallLimitMs) {
        onWallTime_ = true;
        wallBaseMs_ = last_;
        wallBaseAtMs_ = nowMs;
    }
    return last_;
}

}  // namespace orv
