// orvframecheck: the content check over a whole-demo run.
//
//   orvframecheck [--frames A-B | --parts P-Q] [--figures FILE.csv]
//   orvframecheck --dir CAPTUREDIR [--frames A-B | --parts P-Q] [--figures FILE.csv]
//
// The first form runs the demo headless on its virtual clock, as a recorded
// run does, and looks at every frame in memory as it is drawn: nothing is
// written but the report (and the figures, when asked). Run it where the
// program's archive "orvantika.dat" is (the build folder). The second form
// reads frames captured earlier with --capture. Prints a line per part and
// every vanishing set; --figures writes frame, brightness and change share
// per frame. --parts P-Q checks the frames of timeline parts P to Q, whole
// parts, so the demo can be checked in stretches on several cores. Exit
// code 0 when every rule holds, 1 when one fails, 2 when the run or the
// files could not be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/timeline.h"
#include "frame_check.h"
#include "frame_picture.h"
#include "frame_run.h"

using namespace orv;
using namespace orv::frames;

namespace {

static_assert(kCheckWidth == kRunWidth && kCheckHeight == kRunHeight, "the run hands over the frames the tool judges");

int usage() {
    std::fprintf(stderr,
                 "usage: orvframecheck [--dir CAPTUREDIR] [--frames A-B | --parts P-Q] [--figures FILE.csv]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, figuresPath;
    int first = 0, last = kDemoLastFrame;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
            dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--figures") && i + 1 < argc) {
            figuresPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d-%d", &first, &last) != 2 || first < 0 || last > kDemoLastFrame || first > last)
                return usage();
        } else if (!std::strcmp(argv[i], "--parts") && i + 1 < argc) {
            int p = 0, q = 0;
            if (std::sscanf(argv[++i], "%d-%d", &p, &q) != 2 || p < 0 || q >= kTimelinePartCount || p > q)
                return usage();
            first = partStartFrame(p);
            last = partStartFrame(q + 1) - 1;
        } else {
            return usage();
        }
    }

    FrameCheck check;
    if (!dir.empty()) {
        RgbPicture picture;
        std::vector<uint8_t> rgba(static_cast<size_t>(kCheckWidth) * kCheckHeight * 4);
        for (int f = first; f <= last; ++f) {
            if (!readPng(captureFileName(dir, f), picture)) continue;
            if (picture.width != kCheckWidth || picture.height != kCheckHeight) {
                std::fprintf(stderr, "orvframecheck: frame %d is not 640 x 480\n", f);
                return 2;
            }
            for (size_t i = 0; i < static_cast<size_t>(kCheckWidth) * kCheckHeight; ++i) {
                std::memcpy(&rgba[4 * i], &picture.rgb[3 * i], 3);
                rgba[4 * i + 3] = 255;
            }
            check.addFrame(f, rgba.data());
        }
    } else {
        HeadlessDemo demo;
        if (!demo.run(first, last, [&check](int32_t frame, const uint8_t* rgba) { check.addFrame(frame, rgba); })) {
            std::fprintf(stderr, "orvframecheck: the demo run failed\n");
            return 2;
        }
    }
    if (check.figures().empty()) {
        std::fprintf(stderr, "orvframecheck: no frames\n");
        return 2;
    }

    if (!figuresPath.empty()) {
        FILE* out = std::fopen(figuresPath.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "orvframecheck: cannot write %s\n", figuresPath.c_str());
            return 2;
        }
        std::fprintf(out, "frame,brightness,changed\n");
        for (const FrameFigures& f : check.figures())
            std::fprintf(out, "%d,%.2f,%.4f\n", f.frame, f.brightness, f.changed);
        std::fclose(out);
    }
    const auto parts = check.parts();
    const auto swaps = check.swaps();
    std::fputs(describe(parts, swaps).c_str(), stdout);
    bool ok = swaps.empty();
    for (const PartFigures& p : parts) ok = ok && !p.dark;
    std::printf("%s\n", ok ? "content check: every rule holds" : "content check: FAILED");
    return ok ? 0 : 1;
}
