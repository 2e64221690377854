// The content check over a whole-demo run: per-frame figures gathered as
// the frames are drawn, then judged against two rules.
//  - No set vanishes: within a part, away from its start, from overlay rows
//    and from the text layer's rows, no frame differs from the one before in
//    most of its pixels (a camera move changes a few per cent).
//  - No part is too dark: outside overlay rows and the final fade, the
//    median of a part's frame brightness is at least 32 of 255 and its
//    darkest tenth at least 20.
// Knows the demo's timeline and overlay table; draws and reads nothing
// itself. One thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/picture_space.h"

namespace orv::frames {

constexpr int kCheckWidth = static_cast<int>(kFrameWidth), kCheckHeight = static_cast<int>(kFrameHeight);

struct FrameFigures {
    int frame = -1;
    double brightness = 0;     // mean luma, 0..255
    double changed = -1;       // share of compared pixels that changed since the previous frame, -1: not compared
};

struct PartFigures {
    int part = 0;
    int firstFrame = 0, lastFrame = 0;
    int framesJudged = 0;      // frames in the brightness figures
    double median = 0, darkestTenth = 0;
    bool dark = false;
};

struct Swap {
    int frame;                 // the frame that differs from the one before
    double changed;
};

// The rules' thresholds.
constexpr double kSwapShare = 0.5;        // "most of the picture"
constexpr int kPixelStep = 40;            // a luma step that counts as a change
constexpr double kMedianFloor = 32, kTenthFloor = 20;
constexpr int kFinalFadeFrame = 4800;

class FrameCheck {
public:
    FrameCheck();

    // Takes one frame (RGBA rows, top first, kCheckWidth x kCheckHeight) as
    // demo frame `frame`; frames must come in order. The previous frame's
    // luma is kept for the change figure, so consecutive frames compare.
    void addFrame(int frame, const uint8_t* rgba);

    // Judges what was added. Figures per part that had frames.
    std::vector<PartFigures> parts() const;
    std::vector<Swap> swaps() const;
    const std::vector<FrameFigures>& figures() const { return figures_; }

    // Whether the rules leave a frame out, and the rows the text layer may
    // draw on in it ([top, bottom), empty when none).
    static bool nearPartStart(int frame);
    static bool underOverlay(int frame);
    static void textRows(int frame, int* top, int* bottom);

private:
    std::vector<uint8_t> luma_, previous_;
    int previousFrame_ = -2;
    std::vector<FrameFigures> figures_;
};

// A one-screen report: a line per part, then the swaps.
std::string describe(const std::vector<PartFigures>& parts, const std::vector<Swap>& swaps);

}  // namespace orv::frames
