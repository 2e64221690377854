// The frame tools' headless run: the demo's own start-up (runDemo) with the
// recorder's frame sink pointed at the caller's visitor.
#include "frame_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/demo_startup.h"
#include "gfx/gl/gl_backend.h"
#include "platform/sdl/sdl_platform.h"
#include "record/frame_sink.h"
#include "sound/mixer/mixer_sound_library.h"

namespace orv::frames {

namespace {

// At 25 frames a second a picture's number is its demo frame.
class VisitorSink final : public FrameSink {
public:
    explicit VisitorSink(const HeadlessDemo::FrameVisitor& visit) : visit_(visit) {}
    int takeFrame(const uint8_t* pixels, const FrameFormat& format, int32_t pictureNumber) override {
        if (format.width != uint32_t(kRunWidth) || format.height != uint32_t(kRunHeight) ||
            format.stride != format.width * 4)
            return -1;
        visit_(pictureNumber, pixels);
        return 0;
    }
    const char* error() const override { return "the frame tools take 640 x 480 pictures only"; }

private:
    const HeadlessDemo::FrameVisitor& visit_;
};

// A run that must end the process ends it here, with what was printed.
[[noreturn]] void exitAtOnce(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace

HeadlessDemo::HeadlessDemo() {
    // As in any recorded run: no sound card needed, nothing played aloud.
    useSilentAudioDriver();
    platform_ = createSdlPlatform();
    sound_ = createMixerSoundLibrary();
}

HeadlessDemo::~HeadlessDemo() = default;

bool HeadlessDemo::run(int first, int last, const FrameVisitor& visit) {
    VisitorSink sink(visit);
    DemoSystems systems;
    systems.platform = platform_.get();
    systems.sound = sound_.get();
    systems.graphics = glGraphicsBackend();
    systems.exitProcess = exitAtOnce;
    systems.frameSink = &sink;  // no media: no soundtrack is made
    LaunchOptions options =
        parseCommandLine(("--frames=" + std::to_string(first) + "-" + std::to_string(last)).c_str());
    options.toFrameSink = true;
    return runDemo(options, systems) == 0;
}

}  // namespace orv::frames
