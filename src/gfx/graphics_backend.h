// The seam between the D3DX entry points and a concrete graphics back end:
// device enumeration and context creation dispatch here. The program picks
// the back end once (the OpenGL one, or RecordingBackend in tests) before
// D3DXInitialize; everything after context creation goes through the
// context and its device. Main thread only.
#pragma once

#include <cstdint>

#include "base/picture_space.h"
#include "gfx/d3d_types.h"
#include "gfx/device.h"
#include "platform/platform.h"

namespace orv {

// One context request, as D3DXCreateContextEx / D3DXCreateContext pass it on
// (the plain call fills the bit counts and refresh rate with D3DX_DEFAULT and
// asks for one back buffer).
struct ContextRequest {
    uint32_t deviceIndex = D3DX_HWLEVEL_RASTER;
    uint32_t flags = 0;  // D3DX_CONTEXT_FULLSCREEN or 0
    HWND window = nullptr;
    HWND focusWindow = nullptr;
    uint32_t colourBits = D3DX_DEFAULT;
    uint32_t alphaBits = D3DX_DEFAULT;
    uint32_t depthBits = D3DX_DEFAULT;
    uint32_t stencilBits = D3DX_DEFAULT;
    uint32_t backBuffers = 1;
    uint32_t width = kFrameWidth;
    uint32_t height = kFrameHeight;
    uint32_t refreshRate = D3DX_DEFAULT;
};

class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;
    // Prepares the back end (D3DXInitialize). D3D_OK or negative.
    virtual HRESULT initialize() = 0;
    virtual uint32_t deviceCount() = 0;
    // Fills *desc for device index; negative for an index out of range.
    virtual HRESULT deviceDescription(uint32_t index, D3DX_DEVICEDESC* desc) = 0;
    // A new context owned by the caller in *context, or a negative result and
    // null. The request has already been checked by the D3DX layer.
    virtual HRESULT createContext(const ContextRequest& request, ID3DXContext** context) = 0;
    // Told when the D3DX layer refuses a request before it reaches
    // createContext (so a recording back end can log every attempt).
    virtual void contextRefused(const ContextRequest& /*request*/, HRESULT /*result*/) {}
};

// The process-wide back end (not owned). Null until set.
GraphicsBackend* graphicsBackend();
void setGraphicsBackend(GraphicsBackend* backend);

}  // namespace orv
