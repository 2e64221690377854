// Per-frame and per-part picture figures; see frame_figures.h.
#include "frame_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/timeline.h"
#include "overlay/overlay_schedule.h"

namespace orv::frames {
namespace {

// Measures colour, contrast, detail, motion and bright lights in each picture and accumulates them
// per part and per scene. LookFigures::addFrame does the measuring through the helpers here,
// keeping sums and histograms rather than pictures; only the previous luma is held, for motion.
// The accessors turn those sums into means and shares on demand, and describe prints them. Glow
// frames have to be set before the frames they name are added, since the pixels are gone
// afterwards.
constexpr int kPixels = kFigureWidth * kFigureHeight;
constexpr int kChromaFloor = 24;
constexpr int kEdgeStep = 24;
constexpr int kCoreLuma = 235, kGlowLuma = 100;

// The weights add up to 256, so white gives (255 * 256 + 128) >> 8 = 255 and the result cannot
// overflow a byte.
uint8_t lumaOf(const uint8_t* p) { return static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8); }

double lumaStd(const uint8_t* luma) {
    double sum = 0, squares = 0;
    for (int i = 0; i < kPixels; ++i) {
        sum += luma[i];
        squares += static_cast<double>(luma[i]) * luma[i];
    }
    const double mean = sum / kPixels;
    // Rounding can leave a flat picture's variance slightly below zero; the clamp keeps the square
    // root from returning NaN.
    return std::sqrt(std::max(0.0, squares / kPixels - mean * mean));
}

double edgeDensity(const uint8_t* luma) {
    int edges = 0;
    // The outermost rows and columns are skipped because they lack a neighbour on one side; the
    // divisor below counts the same inner pixels.
    for (int y = 1; y + 1 < kFigureHeight; ++y)
        for (int x = 1; x + 1 < kFigureWidth; ++x) {
            const uint8_t* c = luma + y * kFigureWidth + x;
            const int gx = c[1] - c[-1], gy = c[kFigureWidth] - c[-kFigureWidth];
            // Comparing squares avoids a root per pixel. Steps of 20 and 14 give 596 > 576 and
            // count; 24 and 0 give exactly 576 and do not.
            edges += gx * gx + gy * gy > kEdgeStep * kEdgeStep;
        }
    return static_cast<double>(edges) / ((kFigureWidth - 2) * (kFigureHeight - 2));
}

// Hue bin of a chromatic pixel, or -1.
int hueBin(const uint8_t* p) {
    const int r = p[0], g = p[1], b = p[2];
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b}), c = hi - lo;
    // Near-grey pixels have no stable hue, and leaving here also keeps c from being zero in the
    // divisions below.
    if (c < kChromaFloor) return -1;
    double h;
    // Adding 6 before the modulo wraps hues just below red: (200, 50, 100) gives -0.33, then 5.67,
    // hence bin 11.
    if (hi == r) h = std::fmod(static_cast<double>(g - b) / c + 6.0, 6.0);
    else if (hi == g) h = static_cast<double>(b - r) / c + 2.0;
    else h = static_cast<double>(r - g) / c + 4.0;
    return std::min(kHueBinCount - 1, static_cast<int>(h * 2.0));  // 60 degrees a unit, 30 a bin
}

// Keeps the top three bits of each channel as one 9-bit index, 0..511: (255, 128, 0) gives 7 * 64
// + 4 * 8 + 0 = 480.
int colourBin(const uint8_t* p) { return (p[0] >> 5) * 64 + (p[1] >> 5) * 8 + (p[2] >> 5); }

}  // namespace

double colourfulness(const uint8_t* pixels, int pixelBytes) {
    double sumRg = 0, sumYb = 0, sqRg = 0, sqYb = 0;
    for (int i = 0; i < kPixels; ++i) {
        // Only the first three bytes are read, so a fourth byte is stepped over.
        const uint8_t* p = pixels + static_cast<size_t>(i) * pixelBytes;
        const double rg = p[0] - p[1], yb = 0.5 * (p[0] + p[1]) - p[2];
        sumRg += rg, sumYb += yb, sqRg += rg * rg, sqYb += yb * yb;
    }
    const double mRg = sumRg / kPixels, mYb = sumYb / kPixels;
    const double vRg = std::max(0.0, sqRg / kPixels - mRg * mRg), vYb = std::max(0.0, sqYb / kPixels - mYb * mYb);
    // Spread and mean offset both count: an all-red (255, 0, 0) picture has no variance but still
    // scores 0.3 * 285.1, about 85.5, while a grey one scores 0.
    return std::sqrt(vRg + vYb) + 0.3 * std::sqrt(mRg * mRg + mYb * mYb);
}

std::vector<BrightRegion> brightRegions(const uint8_t* luma, int minCorePixels) {
    std::vector<BrightRegion> out;
    // A non-zero label means the pixel already belongs to a region, including one later dropped as
    // too small, so no region is started twice.
    std::vector<int> label(kPixels, 0), stack;
    int next = 0;
    for (int start = 0; start < kPixels; ++start) {
        if (luma[start] < kCoreLuma || label[start]) continue;
        label[start] = ++next;
        stack.assign(1, start);
        int x0 = kFigureWidth, x1 = -1, y0 = kFigureHeight, y1 = -1, count = 0;
        double sx = 0, sy = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % kFigureWidth, y = i / kFigureWidth;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            sx += x, sy += y, ++count;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kFigureWidth || ny >= kFigureHeight) continue;
                    const int j = ny * kFigureWidth + nx;
                    // Labelling on push rather than on pop puts each pixel on the stack once,
                    // which bounds the stack and keeps count exact.
                    if (luma[j] >= kCoreLuma && !label[j]) label[j] = next, stack.push_back(j);
                }
        }
        if (count < minCorePixels) continue;
        BrightRegion r;
        r.x = sx / count, r.y = sy / count;
        r.width = std::max(x1 - x0, y1 - y0) + 1;
        r.corePixels = count;
        // A core whose box is 10 by 6 pixels has width 10 and is searched to a distance of 15 from
        // its centre.
        const double reach = 1.5 * r.width;  // three core radii
        // The box is clipped to the picture and widened by one on the far side to make up for
        // truncation; the distance test below does the exact selection.
        const int gx0 = std::max(0, static_cast<int>(r.x - reach)), gx1 = std::min(kFigureWidth - 1, static_cast<int>(r.x + reach) + 1);
        const int gy0 = std::max(0, static_cast<int>(r.y - reach)), gy1 = std::min(kFigureHeight - 1, static_cast<int>(r.y + reach) + 1);
        for (int y = gy0; y <= gy1; ++y)
            for (int x = gx0; x <= gx1; ++x) {
                const double dx = x - r.x, dy = y - r.y;
                const uint8_t l = luma[y * kFigureWidth + x];
                // Core pixels are excluded by the upper luma limit, those of neighbouring regions
                // too. Glow between two close lights can count for both.
                r.glowPixels += dx * dx + dy * dy <= reach * reach && l >= kGlowLuma && l < kCoreLuma;
            }
        r.glowRatio = static_cast<double>(r.glowPixels) / count;
        out.push_back(r);
    }
    // Stable sorting leaves regions of equal size in the order the scan found them, so reports are
    // repeatable.
    std::stable_sort(out.begin(), out.end(), [](const BrightRegion& a, const BrightRegion& b) { return a.corePixels > b.corePixels; });
    return out;
}

LookFigures::LookFigures()
    : luma_(kPixels), previous_(kPixels), parts_(kTimelinePartCount), sceneTop_(kSceneCount) {}

bool LookFigures::underOverlay(int frame) {
    for (const OverlayRow& row : kOverlaySchedule)
        if (frame >= row.firstFrame && frame <= row.lastFrame) return true;
    return false;
}

int LookFigures::partOf(int frame) { return partOfFrame(frame); }

void LookFigures::addFrame(int frame, const uint8_t* pixels, int pixelBytes) {
    // Luma is computed before the overlay test because the buffers are swapped for every frame,
    // judged or not.
    for (int i = 0; i < kPixels; ++i) luma_[static_cast<size_t>(i)] = lumaOf(pixels + static_cast<size_t>(i) * pixelBytes);
    const bool judged = !underOverlay(frame);
    const int part = partOf(frame);
    if (judged) {
        FrameLook f;
        f.frame = frame;
        f.colourfulness = colourfulness(pixels, pixelBytes);
        f.lumaStd = lumaStd(luma_.data());
        f.edgeDensity = edgeDensity(luma_.data());
        // A part's first frame is not compared with the last one of the part before, so a cut does
        // not count as motion.
        if (previousFrame_ == frame - 1 && partOf(previousFrame_) == part) {
            uint64_t change = 0;
            for (int i = 0; i < kPixels; ++i) change += static_cast<uint64_t>(std::abs(luma_[i] - previous_[i]));
            f.motion = static_cast<double>(change) / kPixels;
        }
        PartSums& s = parts_[static_cast<size_t>(part)];
        ++s.frames;
        s.colourfulness += f.colourfulness, s.lumaStd += f.lumaStd, s.edges += f.edgeDensity;
        // Motion has its own divisor, since some judged frames have nothing to be compared with.
        if (f.motion >= 0) s.motion += f.motion, ++s.motionPairs;
        for (int i = 0; i < kPixels; ++i) {
            const int bin = hueBin(pixels + static_cast<size_t>(i) * pixelBytes);
            // Pixels are pooled over the whole part, so a frame with more chromatic pixels weighs
            // more in the hue shares.
            if (bin >= 0) ++s.hue[static_cast<size_t>(bin)];
        }
        // Parts showing the same scene add to one histogram. Rows come top first, so the leading
        // kTopRows * kFigureWidth pixels are the top of the picture.
        auto& top = sceneTop_[static_cast<size_t>(kTimeline[part].scene)];
        for (int i = 0; i < kTopRows * kFigureWidth; ++i) ++top[static_cast<size_t>(colourBin(pixels + static_cast<size_t>(i) * pixelBytes))];
        frames_.push_back(f);
        if (std::find(glowFrames_.begin(), glowFrames_.end(), frame) != glowFrames_.end())
            for (BrightRegion r : brightRegions(luma_.data())) {
                r.frame = frame;
                regions_.push_back(r);
            }
    }
    std::swap(luma_, previous_);
    // An overlay frame breaks the chain: motion compares judged frames only.
    previousFrame_ = judged ? frame : -2;
}

std::vector<PartLook> LookFigures::parts() const {
    std::vector<PartLook> out;
    for (int p = 0; p < kTimelinePartCount; ++p) {
        const PartSums& s = parts_[static_cast<size_t>(p)];
        if (!s.frames) continue;
        PartLook l;
        l.part = p;
        l.scene = kTimeline[p].scene;
        l.framesJudged = s.frames;
        l.motionPairs = s.motionPairs;
        l.colourfulness = s.colourfulness / s.frames;
        l.lumaStd = s.lumaStd / s.frames;
        l.edgeDensity = s.edges / s.frames;
        // Without any pairs the mean is -1, which a reader can tell from a still picture's 0.
        l.motion = s.motionPairs ? s.motion / s.motionPairs : -1;
        uint64_t chromatic = 0;
        for (uint64_t n : s.hue) chromatic += n;
        for (int b = 0; b < kHueBinCount; ++b) {
            // A part without chromatic pixels gets zero shares instead of a division by zero, and
            // therefore no hue bins.
            l.hueShare[static_cast<size_t>(b)] = chromatic ? static_cast<double>(s.hue[static_cast<size_t>(b)]) / chromatic : 0;
            l.hueBins += l.hueShare[static_cast<size_t>(b)] >= 0.01;
        }
        out.push_back(l);
    }
    return out;
}

bool LookFigures::sceneSeen(int scene) const {
    if (scene < 0 || scene >= kSceneCount) return false;
    // Each judged frame adds its top rows to some bins, so an all-zero histogram means that the
    // scene had none.
    for (uint64_t n : sceneTop_[static_cast<size_t>(scene)])
        if (n) return true;
    return false;
}

double LookFigures::setOverlap(int sceneA, int sceneB) const {
    // This check also covers indices out of range and makes both totals below non-zero.
    if (!sceneSeen(sceneA) || !sceneSeen(sceneB)) return -1;
    const auto& a = sceneTop_[static_cast<size_t>(sceneA)];
    const auto& b = sceneTop_[static_cast<size_t>(sceneB)];
    double totalA = 0, totalB = 0, common = 0;
    for (int i = 0; i < kColourBinCount; ++i) totalA += static_cast<double>(a[static_cast<size_t>(i)]), totalB += static_cast<double>(b[static_cast<size_t>(i)]);
    for (int i = 0; i < kColourBinCount; ++i)
        common += std::min(a[static_cast<size_t>(i)] / totalA, b[static_cast<size_t>(i)] / totalB);
    return common;
}

std::string describe(const LookFigures& figures) {
    std::string s;
    char line[200];
    s += "part  frames     judged  colourful  hue bins  luma std  edges   motion (pairs)\n";
    for (const PartLook& p : figures.parts()) {
        std::snprintf(line, sizeof line, "%4d  %4d-%4d  %6d  %9.1f  %8d  %8.1f  %.4f  %6.2f (%d)\n", p.part,
                      partStartFrame(p.part), partStartFrame(p.part + 1) - 1, p.framesJudged,
                      p.colourfulness, p.hueBins, p.lumaStd, p.edgeDensity, p.motion, p.motionPairs);
        s += line;
    }
    for (const BrightRegion& r : figures.regions()) {
        std::snprintf(line, sizeof line, "glow  frame %4d  at (%3.0f, %3.0f)  width %3d  core %5d  glow %5d  ratio %5.2f\n",
                      r.frame, r.x, r.y, r.width, r.corePixels, r.glowPixels, r.glowRatio);
        s += line;
    }
    std::vector<int> seen;
    for (int k = 0; k < kSceneCount; ++k)
        if (figures.sceneSeen(k)) seen.push_back(k);
    // An overlap needs two scenes; with three seen, the loops print the pairs 0-1, 0-2 and 1-2
    // once each.
    if (seen.size() > 1) {
        s += "top-200-row colour histogram intersection\n";
        for (size_t i = 0; i < seen.size(); ++i)
            for (size_t j = i + 1; j < seen.size(); ++j) {
                std::snprintf(line, sizeof line, "sets  %-14s %-14s %.2f\n", kSceneFiles[seen[i]], kSceneFiles[seen[j]],
                              figures.setOverlap(seen[i], seen[j]));
                s += line;
            }
    }
    return s;
}

}  // namespace orv::frames
