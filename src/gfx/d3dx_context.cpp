// The D3DX entry points for initialisation, device enumeration and context
// creation: argument checks shared by every back end, then dispatch to the
// back end the program chose.
#include <cstring>

#include "gfx/d3dx.h"
#include "gfx/graphics_backend.h"

namespace orv {

namespace {
// Borrowed: nothing here deletes it, so it must outlive its use.
GraphicsBackend* gBackend = nullptr;
// True only after the current back end initialised successfully, so it also implies gBackend is
// not null; the functions below rely on that before dereferencing it.
bool gInitialized = false;
}  // namespace

GraphicsBackend* graphicsBackend() { return gBackend; }

// Clearing the flag forces a new D3DXInitialize before the new back end is used. The previous one
// is not notified.
void setGraphicsBackend(GraphicsBackend* backend) {
    gBackend = backend;
    gInitialized = false;
}

HRESULT D3DXInitialize() {
    if (!gBackend) return D3DXERR_NOTINITIALIZED;
    const HRESULT hr = gBackend->initialize();
    // A failed repeat call also clears the flag, closing access that an earlier success had
    // opened.
    gInitialized = SUCCEEDED(hr);
    return gInitialized ? D3D_OK : hr;
}

// The back end is not called and stays selected, so D3DXInitialize can follow directly.
HRESULT D3DXUninitialize() {
    gInitialized = false;
    return D3D_OK;
}

uint32_t D3DXGetDeviceCount() { return gInitialized ? gBackend->deviceCount() : 0; }

HRESULT D3DXGetDeviceDescription(uint32_t deviceIndex, D3DX_DEVICEDESC* desc) {
    if (!gInitialized) return D3DXERR_NOTINITIALIZED;
    if (!desc || deviceIndex >= gBackend->deviceCount()) return D3DXERR_INVALIDPARAMETER;
    std::memset(desc, 0, sizeof(*desc));
    return gBackend->deviceDescription(deviceIndex, desc);
}

// Validates the request and replaces some defaults in place. The first failure returns, possibly
// leaving later fields unresolved.
static HRESULT checkRequest(ContextRequest& request) {
    if (!request.window) return D3DXERR_INVALIDPARAMETER;
    // These two special values lie near the top of the 32-bit range and would fail the index test,
    // so they are exempted. With two devices, 0 and 1 pass and 2 is refused.
    if (request.deviceIndex != D3DX_HWLEVEL_RASTER && request.deviceIndex != D3DX_DEFAULT &&
        request.deviceIndex >= gBackend->deviceCount())
        return D3DXERR_NODIRECT3DDEVICEAVAILABLE;
    // Must precede the count test: D3DX_DEFAULT is 0xFFFFFFFF and would look like too many buffers
    // for a window.
    if (request.backBuffers == D3DX_DEFAULT) request.backBuffers = 1;
    // A flip chain of more than one back buffer exists only for fullscreen
    // contexts; a windowed context presents by copying its one back buffer.
    const bool fullscreen = (request.flags & D3DX_CONTEXT_FULLSCREEN) != 0;
    if (request.backBuffers == 0 || (request.backBuffers > 1 && !fullscreen))
        return D3DXERR_INVALIDPARAMETER;
    if (request.width == D3DX_DEFAULT) request.width = kFrameWidth;
    if (request.height == D3DX_DEFAULT) request.height = kFrameHeight;
    // Every back end draws into a fixed 640 x 480 target.
    if (request.width != kFrameWidth || request.height != kFrameHeight) return D3DXERR_CAPSNOTSUPPORTED;
    // Unlike the size, a default colour depth reaches the back end unresolved.
    if (request.colourBits != D3DX_DEFAULT && request.colourBits != 16 &&
        request.colourBits != 24 && request.colourBits != 32)
        return D3DXERR_CAPSNOTSUPPORTED;
    return D3D_OK;
}

// Takes the request by value, so resolving defaults changes only this copy.
static HRESULT createContext(ContextRequest request, ID3DXContext** context) {
    if (!context) return D3DXERR_INVALIDPARAMETER;
    *context = nullptr;
    if (!gInitialized) return D3DXERR_NOTINITIALIZED;
    const HRESULT hr = checkRequest(request);
    if (FAILED(hr)) {
        // Only refusals by checkRequest are reported to the back end; a null out pointer or
        // missing initialisation returns earlier.
        gBackend->contextRefused(request, hr);
        return hr;
    }
    return gBackend->createContext(request, context);
}

HRESULT D3DXCreateContextEx(uint32_t deviceIndex, uint32_t flags, HWND window, HWND focusWindow,
                            uint32_t colourBits, uint32_t alphaBits, uint32_t depthBits,
                            uint32_t stencilBits, uint32_t backBuffers, uint32_t width,
                            uint32_t height, uint32_t refreshRate, ID3DXContext** context) {
    ContextRequest request;
    request.deviceIndex = deviceIndex;
    request.flags = flags;
    request.window = window;
    request.focusWindow = focusWindow;
    request.colourBits = colourBits;
    request.alphaBits = alphaBits;
    request.depthBits = depthBits;
    request.stencilBits = stencilBits;
    request.backBuffers = backBuffers;
    request.width = width;
    request.height = height;
    request.refreshRate = refreshRate;
    return createContext(request, context);
}

// Fields not assigned here keep what ContextRequest itself gives them, and pass through the same
// checks.
HRESULT D3DXCreateContext(uint32_t deviceIndex, uint32_t flags, HWND window, uint32_t width,
                          uint32_t height, ID3DXContext** context) {
    ContextRequest request;
    request.deviceIndex = deviceIndex;
    request.flags = flags;
    request.window = window;
    request.width = width;
    request.height = height;
    return createContext(request, context);
}

}  // namespace orv
