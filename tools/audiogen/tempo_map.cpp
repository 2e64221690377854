// The tempo map, steady within each section; see tempo_map.h.
#include "tempo_map.h"

#include "music_plan.h"

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

namespace {

// Lays the beats of each section evenly between its start and end, then converts between beats and
// seconds by interpolating in that table. beatTimes builds the table once and both conversions
// read it. They need at least two strictly increasing entries, since they divide by or extend a
// beat's length.
std::vector<double> computeBeatTimes() {
    std::vector<double> t;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const double from = kMusicSections[s].startMs / 1000.0, to = sectionEndMs(s) / 1000.0;
        const int beats = kMusicSections[s].beats;
        for (int k = 0; k < beats; ++k) {
            t.push_back(from + (to - from) * k / beats);
        }
    }
    // Closes the last beat, so n beats have n + 1 times.
    t.push_back(kMusicEndMs / 1000.0);
    return t;
}

} // namespace

const std::vector<double>& beatTimes() {
    static const std::vector<double> times = computeBeatTimes();
    return times;
}

double beatToSeconds(double beat) {
    const std::vector<double>& t = beatTimes();
    const int last = int(t.size()) - 1;
    if (beat <= 0.0) {
        return t[0] + beat * (t[1] - t[0]);
    }
    if (beat >= last) {
        return t[size_t(last)] + (beat - last) * (t[size_t(last)] - t[size_t(last) - 1]);
    }
    const int i = int(beat);
    return t[size_t(i)] + (beat - i) * (t[size_t(i) + 1] - t[size_t(i)]);
}

double secondsToBeat(double seconds) {
    const std::vector<double>& t = beatTimes();
    const int last = int(t.size()) - 1;
    if (seconds <= t[0]) {
        return (seconds - t[0]) / (t[1] - t[0]);
    }
    if (seconds >= t[size_t(last)]) {
        return last + (seconds - t[size_t(last)]) / (t[size_t(last)] - t[size_t(last) - 1]);
    }
    // The last beat not later than seconds; the returns above keep i + 1 in range.
    const size_t i = size_t(std::upper_bound(t.begin(), t.end(), seconds) - t.begin()) - 1;
    return double(i) + (seconds - t[i]) / (t[i + 1] - t[i]);
}

} // namespace orv::audiogen
