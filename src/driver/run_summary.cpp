/*
 * Builds the closing line of a run as text and leaves printing to the caller. A bench run gets
 * frame-time percentiles and returns early, so it names no outputs even if paths are set. Other
 * runs list what was written, with sizes from byteText.
 */
#include "driver/run_summary.h"

#include <cstdio>

#include "platform/printable_text.h"

namespace orv {

// Units are decimal: 1500000 bytes gives "1.5 MB", and anything below a million, zero included, is
// shown in kB.
std::string byteText(int64_t bytes) {
    char text[32];
    if (bytes >= 1000000000)
        std::snprintf(text, sizeof text, "%.2f GB", bytes / 1e9);
    else if (bytes >= 1000000)
        std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
    return text;
}

std::string summaryLine(const LaunchOptions& options, const RunFigures& figures, const RecordingTotals& totals) {
    char line[512];
    const double seconds = figures.seconds;
    const int64_t frames = figures.frames;
    // The run's demo time: 40 ms a frame at 25 frames a second.
    const double realTime = frames * figures.secondsPerFrame;
    // The real-time factor is elapsed time over demo time: 250 frames of 0.04 s drawn in 5 s give
    // 0.50, so below 1 is faster than playback.
    if (options.bench) {
        const FrameTimingSummary& t = figures.timing;
        std::snprintf(line, sizeof line,
                      "bench: %lld frames in %.1f s, %.1f fps (%.2f x real time); frame time p50 %.1f ms, "
                      "p95 %.1f ms, p99 %.1f ms, max %.1f ms",
                      static_cast<long long>(frames), seconds, seconds > 0 ? frames / seconds : 0.0,
                      realTime > 0 ? seconds / realTime : 0.0, t.p50Ms, t.p95Ms, t.p99Ms, t.maxMs);
        return line;
    }
    std::string outputs;
    if (!options.captureDir.empty()) {
        outputs += printableText(options.captureDir) + "/: " + std::to_string(totals.frames) + " PNG files " +
                   byteText(totals.pictureBytes);
        if (totals.soundtrackBytes > 0) outputs += ", soundtrack.wav " + byteText(totals.soundtrackBytes);
    }
    if (!options.videoPath.empty()) {
        if (!outputs.empty()) outputs += "; ";
        outputs += printableText(options.videoPath) + " " + byteText(totals.videoBytes);
    }
    if (outputs.empty()) outputs = "nothing written";  // the frames went to a tool
    // The outputs come last because snprintf cuts the line to its buffer: very long paths lose
    // their tail, not the figures. A run with both outputs is labelled "video".
    std::snprintf(line, sizeof line, "%s: %lld frames in %.1f s, %.1f fps (%.2f x real time); %s",
                  options.videoPath.empty() ? "capture" : "video", static_cast<long long>(frames), seconds,
                  seconds > 0 ? frames / seconds : 0.0, realTime > 0 ? seconds / realTime : 0.0,
                  outputs.c_str());
    return line;
}

}  // namespace orv
