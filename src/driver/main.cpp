// Program entry: joins the arguments into one command-line text (single
// spaces, as the demo's rules expect), picks the real back ends and runs the
// demo.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/demo_startup.h"
#include "gfx/gl/gl_backend.h"
#include "platform/sdl/sdl_platform.h"
#include "record/ffmpeg/ffmpeg_media.h"
#include "sound/mixer/mixer_sound_library.h"

namespace {

[[noreturn]] void exitAtOnce(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // A start part above 15 ends the program before anything else happens.
    const orv::LaunchOptions options = orv::parseCommandLine(commandLine.c_str());
    if (options.startPart > 15) return 1;
    // A recorded or benchmarked run makes its sound offline: it never plays
    // aloud, and needs no sound card (unless the user picked a driver).
    if (options.virtualClock()) setenv("SDL_AUDIODRIVER", "dummy", 0);

    auto platform = orv::createSdlPlatform();
    auto sound = orv::createMixerSoundLibrary();
    orv::DemoSystems systems;
    systems.platform = platform.get();
    systems.sound = sound.get();
    systems.graphics = orv::glGraphicsBackend();
    systems.exitProcess = exitAtOnce;
    systems.media = orv::ffmpegMediaBackend();
    return orv::runDemo(commandLine.c_str(), systems);
}
