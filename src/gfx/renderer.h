// The Renderer: the one graphics object of the demo. createRenderer brings up
// a 640 x 480 context for the program's window (optionally letting the user
// pick the device in Yes/No boxes), sets the baseline device states every
// drawing step relies on and creates the two system-memory vertex buffers
// the scene drawing fills. beginFrame/endFrame bracket a frame and present
// it. It does not draw scenes itself. Main thread only.
#pragma once

#include <cstdint>

#include "base/picture_space.h"
#include "gfx/d3d_types.h"
#include "gfx/device.h"
#include "platform/platform.h"

namespace orv {

constexpr uint32_t kMainVertexCount = 50000;  // format 0x212
constexpr uint32_t kSkyVertexCount = 192;     // format 0x1E2

// Owns everything it points at; freeRenderer releases the buffers and the
// context (which owns device, direct3d and directDraw).
struct Renderer {
    ID3DXContext* context = nullptr;
    IDirect3DDevice7* device = nullptr;
    IDirect3D7* direct3d = nullptr;
    IDirectDraw7* directDraw = nullptr;
    IDirect3DVertexBuffer7* skyVertexBuffer = nullptr;
    IDirect3DVertexBuffer7* mainVertexBuffer = nullptr;
};

// Creates the process-wide renderer. Call once, after D3DXInitialize and
// after the window exists. 0 on success; 1 on failure (no device chosen --
// after the "No device selected" box --, every context attempt failed, or a
// vertex buffer could not be made), leaving renderer() null.
[[nodiscard]] int createRenderer(bool chooseDevice, HWND window, bool fullscreen);

// The process-wide renderer, null before createRenderer succeeded.
Renderer* renderer();

// Releases the renderer and everything it owns; renderer() is null after.
void freeRenderer();

// The device's BeginScene result (E_FAIL without a renderer).
HRESULT beginFrame();
// EndScene, then presents the frame.
void endFrame();
// One line of debug text at (x, y) pixels of the 640 x 480 frame (its top left
// corner), colour 0xRRGGBB; the context's result.
HRESULT drawDebugText(float x, float y, uint32_t colour, const char* text);

// Where a recording reads the frames drawn (see frame_source.h); null
// without a renderer or when its context offers none.
FrameSource* frameSource();
// Waits until the frame drawn so far is finished (benchmark timing).
void finishFrame();

}  // namespace orv
