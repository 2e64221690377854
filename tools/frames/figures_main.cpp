// orvframefigures: picture figures per timeline part (see frame_figures.h).
//
//   orvframefigures [--frames A-B[,C-D...]] [--glow F,F,...] [--csv FILE] [--goal GOAL]...
//   orvframefigures --dir CAPTUREDIR [--frames A-B[,C-D...]] [--glow F,F,...] [--csv FILE] [--goal GOAL]...
//
// The first form runs the demo headless on its virtual clock, as a recorded
// run does, once for each range of frames (default: all), and measures
// every frame in memory; run it where "orvantika.dat" is (the build
// folder). The second form reads frames captured earlier with --capture
// (missing frames are skipped). Prints a line per part, the bright regions
// at the --glow frames and the top-row colour overlap of every pair of
// scenes seen; --csv writes the figures of every judged frame. Each --goal
// (see look_goals.h; its frames join the --glow frames) is judged at the
// end. Exit code 0, 1 when a goal is missed, or 2 when the run or the files
// could not be read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/timeline.h"
#include "frame_figures.h"
#include "frame_picture.h"
#include "frame_run.h"
#include "look_goals.h"

using namespace orv;
using namespace orv::frames;

namespace {

static_assert(kFigureWidth == kRunWidth && kFigureHeight == kRunHeight, "the run hands over the frames the tool judges");

int usage() {
    std::fprintf(stderr,
                 "usage: orvframefigures [--dir CAPTUREDIR] [--frames A-B[,C-D...]] [--glow F,F,...] [--csv FILE] "
                 "[--goal GOAL]...\n");
    return 2;
}

struct Range {
    int first, last;
};

// "A-B,C,D-E": false on anything else or frames outside the demo.
bool parseRanges(const char* text, std::vector<Range>* out) {
    out->clear();
    std::string s = text;
    size_t at = 0;
    while (at <= s.size()) {
        const size_t comma = std::min(s.find(',', at), s.size());
        const std::string item = s.substr(at, comma - at);
        Range r{};
        char tail = 0;
        if (std::sscanf(item.c_str(), "%d-%d%c", &r.first, &r.last, &tail) != 2) {
            if (std::sscanf(item.c_str(), "%d%c", &r.first, &tail) != 1) return false;
            r.last = r.first;
        }
        if (r.first < 0 || r.last > kDemoLastFrame || r.first > r.last) return false;
        out->push_back(r);
        at = comma + 1;
    }
    return !out->empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, csvPath;
    std::vector<Range> ranges{{0, kDemoLastFrame}};
    std::vector<Range> glow;
    std::vector<LookGoal> goals;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
            dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--csv") && i + 1 < argc) {
            csvPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            if (!parseRanges(argv[++i], &ranges)) return usage();
        } else if (!std::strcmp(argv[i], "--glow") && i + 1 < argc) {
            if (!parseRanges(argv[++i], &glow)) return usage();
        } else if (!std::strcmp(argv[i], "--goal") && i + 1 < argc) {
            LookGoal goal;
            if (!parseLookGoal(argv[++i], &goal)) {
                std::fprintf(stderr, "orvframefigures: not a goal: %s\n", argv[i]);
                return usage();
            }
            goals.push_back(goal);
        } else {
            return usage();
        }
    }
    LookFigures figures;
    std::vector<int> glowFrames;
    for (const Range& r : glow)
        for (int f = r.first; f <= r.last; ++f) glowFrames.push_back(f);
    for (const LookGoal& g : goals)
        if (g.kind == LookGoal::Kind::Lamps) glowFrames.push_back(g.frame);
    figures.setGlowFrames(glowFrames);

    if (!dir.empty()) {
        RgbPicture picture;
        for (const Range& r : ranges)
            for (int f = r.first; f <= r.last; ++f) {
                if (!readPng(captureFileName(dir, f), picture)) continue;
                if (picture.width != kFigureWidth || picture.height != kFigureHeight) {
                    std::fprintf(stderr, "orvframefigures: frame %d is not 640 x 480\n", f);
                    return 2;
                }
                figures.addFrame(f, picture.rgb.data(), 3);
            }
    } else {
        // One run of the demo per range, in increasing order (the figures
        // take frames in order); each run starts the program afresh.
        std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
        HeadlessDemo demo;
        for (const Range& r : ranges) {
            if (!demo.run(r.first, r.last,
                          [&figures](int32_t frame, const uint8_t* rgba) { figures.addFrame(frame, rgba, 4); })) {
                std::fprintf(stderr, "orvframefigures: the demo run of frames %d-%d failed\n", r.first, r.last);
                return 2;
            }
        }
    }
    if (figures.frames().empty()) {
        std::fprintf(stderr, "orvframefigures: no frames judged\n");
        return 2;
    }
    if (!csvPath.empty()) {
        FILE* out = std::fopen(csvPath.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "orvframefigures: cannot write %s\n", csvPath.c_str());
            return 2;
        }
        std::fprintf(out, "frame,part,colourfulness,luma_std,edge_density,motion\n");
        for (const FrameLook& f : figures.frames())
            std::fprintf(out, "%d,%d,%.2f,%.2f,%.4f,%.2f\n", f.frame, LookFigures::partOf(f.frame), f.colourfulness,
                         f.lumaStd, f.edgeDensity, f.motion);
        std::fclose(out);
    }
    std::fputs(describe(figures).c_str(), stdout);
    int missed = 0;
    for (const LookGoal& g : goals) {
        const std::string verdict = judgeLookGoal(g, figures);
        std::printf("goal  %s  %s\n", verdict.empty() ? "met   " : "MISSED", verdict.empty() ? g.text.c_str() : verdict.c_str());
        missed += !verdict.empty();
    }
    return missed ? 1 : 0;
}
