// ProgressMeter: the one line that shows how far a long run (capture, video,
// bench) has come: frames done / total, frames per second and time left. On
// a terminal the line is redrawn in place; otherwise it is printed as a few
// plain lines (at every quarter), so logs stay short. It only formats and
// prints; the caller supplies the time. One thread.
#pragma once

#include <cstdint>
#include <cstdio>

namespace orv {

class ProgressMeter {
public:
    // `out` is not owned; `terminal` chooses in-place redrawing.
    ProgressMeter(std::FILE* out, bool terminal, const char* label, int64_t total);

    // Reports `done` frames at `seconds` since the start. Redraws at most
    // about five times a second on a terminal, at quarters otherwise.
    void update(int64_t done, double seconds);

    // Ends the progress line (a terminal's line is cleared) and prints
    // `summary` as one line of its own.
    void finish(const char* summary);

    // Formats the progress text for `done` frames after `seconds` into out
    // (always terminated). Exposed for tests.
    static void format(char* out, size_t size, const char* label, int64_t done, int64_t total,
                       double seconds);

private:
    std::FILE* out_;
    bool terminal_;
    const char* label_;
    int64_t total_;
    double lastDrawn_ = -1.0;
    int quartersShown_ = 0;
    bool lineOpen_ = false;
};

}  // namespace orv
