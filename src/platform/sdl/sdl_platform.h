// The SDL2 platform back end: one window, SDL events turned into the few
// window messages the demo understands, owner-less message boxes that never
// block a headless run, SDL's millisecond ticks.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace orv {

// A new SDL platform. It initialises SDL's video and event parts when the
// window is created (not before, so a run that fails earlier never touches
// the display). From its creation SIGINT, SIGTERM and SIGHUP (unless
// ignored) close the window as a close request would. Main thread only.
std::unique_ptr<Platform> createSdlPlatform();

// Makes SDL open its silent audio driver, whatever driver the environment
// names. Call before any sound starts.
void useSilentAudioDriver();

#if defined(__EMSCRIPTEN__)
// In a browser, where a program cannot wait inside a box: the answer (IDYES
// or IDNO) the next Yes/No box gives, asked by the page beforehand. Boxes
// asked beyond the answers given take their default.
void queueMessageBoxAnswer(int answer);
#endif

}  // namespace orv
