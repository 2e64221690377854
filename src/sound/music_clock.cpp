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

    if (!started_ || report.epoch != epoch_) {
        started_ = true;
        epoch_ = report.epoch;
        last_ = heard;
        return last_;
    }
    last_ = std::max(last_, heard);
    return last_;
}

}  // namespace orv
