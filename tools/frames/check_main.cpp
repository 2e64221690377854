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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "base/timeline.h"
#include "driver/demo_startup.h"
#include "frame_check.h"
#include "frame_picture.h"
#include "gfx/gl/gl_backend.h"
#include "platform/sdl/sdl_platform.h"
#include "record/frame_sink.h"
#include "sound/mixer/mixer_sound_library.h"

using namespace orv;
using namespace orv::frames;

namespace {

// Every frame of the run goes to the check, in order, on the recorder's
// writer thread. At 25 frames a second a picture's number is its demo frame.
class CheckSink final : public FrameSink {
public:
    explicit CheckSink(FrameCheck& check) : check_(check) {}
    int takeFrame(const uint8_t* pixels, const FrameFormat& format, int32_t pictureNumber) override {
        if (format.width != uint32_t(kCheckWidth) || format.height != uint32_t(kCheckHeight) ||
            format.stride != format.width * 4)
            return -1;
        check_.addFrame(pictureNumber, pixels);
        return 0;
    }
    const char* error() const override { return "the check takes 640 x 480 pictures only"; }

private:
    FrameCheck& check_;
};

[[noreturn]] void exitAtOnce(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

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
        // As in any recorded run: no sound card needed, nothing played aloud.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto platform = createSdlPlatform();
        auto sound = createMixerSoundLibrary();
        CheckSink sink(check);
        DemoSystems systems;
        systems.platform = platform.get();
        systems.sound = sound.get();
        systems.graphics = glGraphicsBackend();
        systems.exitProcess = exitAtOnce;
        systems.frameSink = &sink;  // no media: sound is not judged, so nothing is decoded
        LaunchOptions options =
            parseCommandLine(("--frames=" + std::to_string(first) + "-" + std::to_string(last)).c_str());
        options.toFrameSink = true;
        if (runDemo(options, systems) != 0) {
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
