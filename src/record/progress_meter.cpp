// Progress line formatting and pacing.
#include "record/progress_meter.h"

namespace orv {

// Turns a frame count and an elapsed time into one line of text and decides when it is printed.
// update() paces by time on a terminal and by quarters of the total elsewhere. Both ways build
// their text with format(), and finish() clears an open terminal line before the summary.
ProgressMeter::ProgressMeter(std::FILE* out, bool terminal, const char* label, int64_t total)
    : out_(out), terminal_(terminal), label_(label), total_(total > 0 ? total : 0) {}

void ProgressMeter::format(char* out, size_t size, const char* label, int64_t done, int64_t total,
                           double seconds) {
    const double fps = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
    // The division rounds down, so 199 of 200 still shows 99%; an empty total counts as complete.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (fps > 0.0 && done < total) {
        // Assumes the average speed so far: 100 of 400 frames after 10 s is 10 fps, so 300 / 10
        // gives 0:30.
        const int left = static_cast<int>(static_cast<double>(total - done) / fps + 0.5);
        std::snprintf(out, size, "%s: %lld/%lld frames (%d%%), %.1f fps, %d:%02d left", label,
                      static_cast<long long>(done), static_cast<long long>(total), percent, fps,
                      left / 60, left % 60);
    } else {
        std::snprintf(out, size, "%s: %lld/%lld frames (%d%%), %.1f fps", label,
                      static_cast<long long>(done), static_cast<long long>(total), percent, fps);
    }
}

void ProgressMeter::update(int64_t done, double seconds) {
    if (!out_) return;
    char line[160];
    if (terminal_) {
        // The last frame skips the wait, and a negative lastDrawn_ lets the first call draw.
        if (done < total_ && lastDrawn_ >= 0.0 && seconds - lastDrawn_ < 0.2) return;
        lastDrawn_ = seconds;
        format(line, sizeof line, label_, done, total_, seconds);
        std::fprintf(out_, "\r\033[K%s", line);
        std::fflush(out_);
        lineOpen_ = true;
        return;
    }
    const int quarter = total_ > 0 ? static_cast<int>(done * 4 / total_) : 4;
    // A jump from 40 to 110 of 200 prints once, for quarter 2.
    if (quarter <= quartersShown_ || quarter >= 4) return;  // the summary reports the end
    quartersShown_ = quarter;
    format(line, sizeof line, label_, done, total_, seconds);
    std::fprintf(out_, "%s\n", line);
}

void ProgressMeter::finish(const char* summary) {
    if (!out_) return;
    if (lineOpen_) std::fputs("\r\033[K", out_);
    lineOpen_ = false;
    if (summary && *summary) std::fprintf(out_, "%s\n", summary);
    std::fflush(out_);
}


}  // namespace orv
