// Picture figures for judging the look of a run, gathered frame by frame
// and summed up per timeline part: colourfulness, hue spread, contrast,
// detail, motion, the glow round bright lights, and how alike the tops of
// the pictures of two scenes are. Frames under an overlay row are left out.
// The figures, all on 640 x 480 frames with luma in 0..255 (Rec. 601):
//  - colourfulness: Hasler and Suesstrunk's M = sigma_rgyb + 0.3 mu_rgyb
//    with rg = R - G and yb = (R + G) / 2 - B, mean over the part's frames;
//  - hue bins: how many of 12 hue bins of 30 degrees (from red) hold at
//    least 1 % of the part's chromatic pixels (max - min of R, G, B >= 24);
//  - luma std: the standard deviation of a frame's luma, mean over frames;
//  - edge density: share of pixels whose luma gradient over two pixels
//    (central differences, sqrt(gx^2 + gy^2)) exceeds 24, mean over frames;
//  - motion: mean absolute luma change from the previous frame, over the
//    frames whose previous frame was judged in the same part;
//  - glow: at chosen frames, each bright core region (8-connected pixels of
//    luma >= 235), its width, and the pixels of luma 100..234 within three
//    core radii (half the wider of its box's sides) of its centre, against
//    the core's pixels;
//  - set overlap: the intersection of the colour histograms (8 levels a
//    channel) of the top 200 rows of two scenes' frames.
// Draws and reads nothing itself; one thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/picture_space.h"

namespace orv::frames {

constexpr int kFigureWidth = static_cast<int>(kFrameWidth), kFigureHeight = static_cast<int>(kFrameHeight);
constexpr int kHueBinCount = 12;
constexpr int kColourBinCount = 8 * 8 * 8;
constexpr int kTopRows = 200;

// One frame's figures.
struct FrameLook {
    int frame = -1;
    double colourfulness = 0, lumaStd = 0, edgeDensity = 0;
    double motion = -1;  // -1: no previous frame to compare with
};

struct BrightRegion {
    int frame = 0;
    double x = 0, y = 0;  // centre of the core's pixels
    int width = 0;        // the wider side of the core's box, pixels
    int corePixels = 0, glowPixels = 0;
    double glowRatio = 0;  // glowPixels / corePixels
};

struct PartLook {
    int part = 0, scene = 0;
    int framesJudged = 0, motionPairs = 0;
    double colourfulness = 0, lumaStd = 0, edgeDensity = 0, motion = 0;  // means
    int hueBins = 0;
    std::array<double, kHueBinCount> hueShare{};  // of the chromatic pixels
};

// The figures of one picture, RGB or RGBA rows top first (`pixelBytes` 3
// or 4), kFigureWidth x kFigureHeight.
double colourfulness(const uint8_t* pixels, int pixelBytes);
// Bright core regions of a luma picture with their glow, largest first;
// regions of fewer than `minCorePixels` are left out.
std::vector<BrightRegion> brightRegions(const uint8_t* luma, int minCorePixels = 4);

class LookFigures {
public:
    LookFigures();

    // Frames at which bright regions are measured.
    void setGlowFrames(std::vector<int> frames) { glowFrames_ = std::move(frames); }
    const std::vector<int>& glowFrames() const { return glowFrames_; }

    // Takes demo frame `frame`; frames must come in increasing order.
    void addFrame(int frame, const uint8_t* pixels, int pixelBytes);

    std::vector<PartLook> parts() const;
    const std::vector<FrameLook>& frames() const { return frames_; }
    const std::vector<BrightRegion>& regions() const { return regions_; }
    // Top-row colour histogram intersection of two scenes (indices of the
    // scene list), 0..1; -1 when either scene had no judged frames.
    double setOverlap(int sceneA, int sceneB) const;
    bool sceneSeen(int scene) const;

    static bool underOverlay(int frame);
    static int partOf(int frame);

private:
    struct PartSums {
        int frames = 0, motionPairs = 0;
        double colourfulness = 0, lumaStd = 0, edges = 0, motion = 0;
        std::array<uint64_t, kHueBinCount> hue{};
    };
    std::vector<uint8_t> luma_, previous_;
    int previousFrame_ = -2;
    std::vector<PartSums> parts_;
    std::vector<std::array<uint64_t, kColourBinCount>> sceneTop_;
    std::vector<FrameLook> frames_;
    std::vector<int> glowFrames_;
    std::vector<BrightRegion> regions_;
};

// The report: a line per part, the bright regions, and the set overlap of
// every pair of scenes seen.
std::string describe(const LookFigures& figures);

}  // namespace orv::frames
