// Program entry: reads the arguments (the demo's tokens by its text rules,
// our "--" options as they stand), picks the real back ends and runs the
// demo. No exception leaves it: one that gets this far (from a library)
// ends the run with a line and a failure code.
#include <SDL_main.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "driver/demo_startup.h"
#include "gfx/gl/gl_backend.h"
#include "platform/console.h"
#include "platform/sdl/sdl_platform.h"
#if ORV_VIDEO
#include "record/ffmpeg/ffmpeg_media.h"
#endif
#include "sound/mixer/mixer_sound_library.h"

namespace {

[[noreturn]] void exitAtOnce(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

int run(int argc, char** argv, bool* virtualClock) {
    const orv::LaunchOptions options = orv::parseArguments(argc - 1, argv + 1);
    *virtualClock = options.virtualClock();
    // A start part above 15 ends the program before anything else happens.
    if (options.startPart > 15) return 1;
    // A recorded or benchmarked run makes its sound offline: it never plays
    // aloud and needs no sound device, whatever driver the environment
    // names. "nosound" asks the same of a run on screen.
    if (options.virtualClock() || options.noSound) orv::useSilentAudioDriver();

    auto platform = orv::createSdlPlatform();
    auto sound = orv::createMixerSoundLibrary();
    orv::DemoSystems systems;
    systems.platform = platform.get();
    systems.sound = sound.get();
    systems.graphics = orv::glGraphicsBackend();
    systems.exitProcess = exitAtOnce;
#if ORV_VIDEO
    systems.media = orv::ffmpegMediaBackend();
#endif
    return orv::runDemo(options, systems);
}

}  // namespace

// SDL_main.h names this SDL's entry point where the system's differs (a
// Windows program starts in WinMain), which hands over the arguments as
// UTF-8.
int main(int argc, char** argv) {
    orv::attachStarterConsole();
    bool virtualClock = false;
    try {
        return run(argc, argv, &virtualClock);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvantika: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "orvantika: unexpected failure\n");
    }
    // As a failed start-up: 2 for a recorded or benchmarked run, 1 on screen.
    return virtualClock ? 2 : 1;
}
