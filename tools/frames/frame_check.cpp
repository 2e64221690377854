// Frame figures and the two rules; see frame_check.h.
#include "frame_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/timeline.h"
#include "overlay/overlay_schedule.h"
#include "overlay/text_layer.h"

namespace orv::frames {
namespace {

// Turns each frame into a mean brightness and a share of changed pixels, and judges the collected
// figures afterwards. addFrame keeps the last luma picture and appends one entry to figures_;
// parts and swaps read that list without altering it, so their answers cover the frames added so
// far. Text rows are masked while measuring, whereas part starts, overlay rows and the final fade
// are exempted while judging.
constexpr int kPixels = kCheckWidth * kCheckHeight;

// The value below which `share` of the sorted values lie (nearest rank).
double quantile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Adding 0.5 before the floor rounds to the nearest index: with 10 values, a share of 0.1
    // gives 1.4 and so index 1, the second smallest.
    const size_t i = static_cast<size_t>(std::floor(share * static_cast<double>(v.size() - 1) + 0.5));
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

FrameCheck::FrameCheck() : luma_(kPixels), previous_(kPixels) {}

bool FrameCheck::nearPartStart(int frame) {
    // Part 0 is skipped because no cut leads into it. A part starting at frame 300 exempts frames
    // 299 to 301.
    for (int p = 1; p < kTimelinePartCount; ++p)
        if (std::abs(frame - partStartFrame(p)) <= 1) return true;
    return false;
}

bool FrameCheck::underOverlay(int frame) {
    for (const OverlayRow& row : kOverlaySchedule)
        if (frame >= row.firstFrame && frame <= row.lastFrame) return true;
    return false;
}

void FrameCheck::textRows(int frame, int* top, int* bottom) {
    textLayerRows(frame * kFrameMs, frame, top, bottom);
}

void FrameCheck::addFrame(int frame, const uint8_t* rgba) {
    uint64_t sum = 0;
    for (int i = 0; i < kPixels; ++i) {
        const uint8_t* p = rgba + 4 * i;
        // Rec. 601 weights in fixed point.
        const uint8_t y = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
        luma_[static_cast<size_t>(i)] = y;
        sum += y;
    }
    FrameFigures f;
    f.frame = frame;
    f.brightness = static_cast<double>(sum) / kPixels;
    // Only directly consecutive frames are compared; after a gap, changed stays -1, which swaps()
    // never reports because it is below kSwapShare.
    if (previousFrame_ == frame - 1) {
        int top = 0, bottom = 0;
        textRows(frame, &top, &bottom);
        int compared = 0, changed = 0;
        for (int y = 0; y < kCheckHeight; ++y) {
            // Rows are masked by this frame's text range alone, and they leave the divisor as well
            // as the count.
            if (y >= top && y < bottom) continue;
            const uint8_t* a = &luma_[static_cast<size_t>(y) * kCheckWidth];
            const uint8_t* b = &previous_[static_cast<size_t>(y) * kCheckWidth];
            for (int x = 0; x < kCheckWidth; ++x) changed += std::abs(a[x] - b[x]) >= kPixelStep;
            compared += kCheckWidth;
        }
        // Too little left beside the text to judge.
        if (compared >= kPixels / 5) f.changed = static_cast<double>(changed) / compared;
    }
    figures_.push_back(f);
    // The new luma becomes the reference, and the old buffer is overwritten by the next call.
    std::swap(luma_, previous_);
    previousFrame_ = frame;
}

std::vector<PartFigures> FrameCheck::parts() const {
    std::vector<PartFigures> out;
    for (int p = 0; p < kTimelinePartCount; ++p) {
        PartFigures pf;
        pf.part = p;
        pf.firstFrame = partStartFrame(p);
        // For the last part this asks for the start of part kTimelinePartCount, so partStartFrame
        // must accept that index as the end of the timeline.
        pf.lastFrame = partStartFrame(p + 1) - 1;
        std::vector<double> values;
        bool seen = false;
        for (const FrameFigures& f : figures_) {
            if (f.frame < pf.firstFrame || f.frame > pf.lastFrame) continue;
            seen = true;
            if (f.frame >= kFinalFadeFrame || underOverlay(f.frame)) continue;
            values.push_back(f.brightness);
        }
        if (!seen) continue;
        pf.framesJudged = static_cast<int>(values.size());
        pf.median = quantile(values, 0.5);
        pf.darkestTenth = quantile(values, 0.1);
        // A part seen only under overlays or in the fade has no values and zero quantiles; the
        // empty test keeps it from being called dark.
        pf.dark = !values.empty() && (pf.median < kMedianFloor || pf.darkestTenth < kTenthFloor);
        out.push_back(pf);
    }
    return out;
}

std::vector<Swap> FrameCheck::swaps() const {
    std::vector<Swap> out;
    for (const FrameFigures& f : figures_) {
        if (f.changed < kSwapShare) continue;
        // The frame before is tested too, because an overlay's disappearance changes the picture
        // one frame after its row ends: a row ending at 150 also exempts 151.
        if (nearPartStart(f.frame) || underOverlay(f.frame) || underOverlay(f.frame - 1)) continue;
        out.push_back({f.frame, f.changed});
    }
    return out;
}

std::string describe(const std::vector<PartFigures>& parts, const std::vector<Swap>& swaps) {
    std::string s;
    char line[160];
    for (const PartFigures& p : parts) {
        std::snprintf(line, sizeof line, "part %2d  frames %4d-%4d  judged %3d  median %5.1f  darkest tenth %5.1f%s\n",
                      p.part, p.firstFrame, p.lastFrame, p.framesJudged, p.median, p.darkestTenth,
                      p.dark ? "  TOO DARK" : "");
        s += line;
    }
    for (const Swap& w : swaps) {
        std::snprintf(line, sizeof line, "frame %4d (part %d): %.0f %% of the picture changed at once\n", w.frame,
                      partOfFrame(w.frame), 100.0 * w.changed);
        s += line;
    }
    return s;
}

}  // namespace orv::frames
