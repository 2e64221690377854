// The OpenGL 3.3 core back end of the graphics device, on an SDL2 window
// made with SDL_WINDOW_OPENGL (core 3.3, 24-bit depth, double buffer). The
// program hands it to setGraphicsBackend before D3DXInitialize. This header
// includes neither GL nor SDL. Main thread only.
#pragma once

#include "gfx/graphics_backend.h"

namespace orv {

// The process-wide OpenGL back end (never null, never freed).
GraphicsBackend* glGraphicsBackend();

}  // namespace orv
