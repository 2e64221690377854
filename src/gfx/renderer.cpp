// The Renderer singleton: device choice, context creation with its
// fallbacks, the baseline device states and the two vertex buffers; the
// frame bracket and debug text.
#include "gfx/renderer.h"

#include <memory>

#include "gfx/d3dx.h"

namespace orv {

namespace {

// Brings up, holds and tears down one process-wide Renderer. createRenderer picks a device index,
// tries contexts until one succeeds, sets the starting device states and makes the two vertex
// buffers, and only then hands the finished object to gRenderer. The frame functions go through
// that pointer and return E_FAIL, null or nothing while it is null. freeRenderer undoes the work,
// after which createRenderer can run again.
std::unique_ptr<Renderer> gRenderer;

// The buffers go first because they were created through direct3d, which dies with the context.
// Either may still be null when createRenderer gives up half way. The final assignment nulls the
// pointers, so a second call does nothing.
void releaseAll(Renderer& r) {
    if (r.mainVertexBuffer) r.mainVertexBuffer->Release();
    if (r.skyVertexBuffer) r.skyVertexBuffer->Release();
    delete r.context;
    r = Renderer{};
}

// Step 1: the user picks a device in Yes/No boxes, or the best hardware
// rasteriser is used. Returns false when no device was picked.
bool chooseDeviceIndex(bool chooseDevice, uint32_t* index) {
    if (!chooseDevice) {
        *index = D3DX_HWLEVEL_RASTER;
        return true;
    }
    const uint32_t count = D3DXGetDeviceCount();
    for (uint32_t i = 0; i < count; ++i) {
        D3DX_DEVICEDESC desc{};
        if (FAILED(D3DXGetDeviceDescription(i, &desc))) continue;
        // The box takes a C string, so a name filling the whole array must end in a zero.
        desc.driverDesc[sizeof(desc.driverDesc) - 1] = '\0';
        if (platform() &&
            platform()->messageBox(nullptr, desc.driverDesc, "Use this device?", MB_YESNO) ==
                IDYES) {
            *index = i;
            return true;
        }
    }
    // Reached when each device was declined or had no description, when there are none, or without
    // a platform to ask; *index is left unchanged.
    if (platform()) platform()->messageBox(nullptr, "No device selected", "Sorry", MB_OK);
    return false;
}

// Step 2: fullscreen attempts first (when asked), then the same three
// windowed; the first success wins.
ID3DXContext* createContextWithFallbacks(uint32_t device, HWND window, bool fullscreen) {
    // Each entry gets three tries: 32 in the fifth argument, then the default there, then the
    // simpler call. That makes up to six calls before null is returned. Without fullscreen both
    // entries are 0.
    const uint32_t modes[2] = {fullscreen ? D3DX_CONTEXT_FULLSCREEN : 0u, 0u};
    for (uint32_t mode : modes) {
        ID3DXContext* context = nullptr;
        if (SUCCEEDED(D3DXCreateContextEx(device, mode, window, nullptr, 32, D3DX_DEFAULT,
                                          D3DX_DEFAULT, D3DX_DEFAULT, 2, kFrameWidth, kFrameHeight,
                                          D3DX_DEFAULT, &context)) &&
            context)
            return context;
        if (SUCCEEDED(D3DXCreateContextEx(device, mode, window, nullptr, D3DX_DEFAULT,
                                          D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 2, kFrameWidth, kFrameHeight,
                                          D3DX_DEFAULT, &context)) &&
            context)
            return context;
        if (SUCCEEDED(D3DXCreateContext(device, mode, window, kFrameWidth, kFrameHeight, &context)) && context)
            return context;
    }
    return nullptr;
}

IDirect3DVertexBuffer7* createSystemBuffer(IDirect3D7* direct3d, uint32_t fvf, uint32_t count) {
    D3DVERTEXBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwCaps = D3DVBCAPS_SYSTEMMEMORY;
    desc.dwFVF = fvf;
    desc.dwNumVertices = count;
    IDirect3DVertexBuffer7* buffer = nullptr;
    if (FAILED(direct3d->CreateVertexBuffer(&desc, &buffer, 0))) return nullptr;
    return buffer;
}

}  // namespace

int createRenderer(bool chooseDevice, HWND window, bool fullscreen) {
    if (gRenderer) return 1;  // once only
    uint32_t deviceIndex = 0;
    if (!chooseDeviceIndex(chooseDevice, &deviceIndex)) return 1;

    auto r = std::make_unique<Renderer>();
    r->context = createContextWithFallbacks(deviceIndex, window, fullscreen);
    if (!r->context) return 1;
    r->device = r->context->GetD3DDevice();
    r->direct3d = r->context->GetD3D();
    r->directDraw = r->context->GetDD();
    if (!r->device || !r->direct3d) {
        // The unique_ptr would free only the struct, since Renderer has no destructor that
        // releases what it points at.
        releaseAll(*r);
        return 1;
    }

    IDirect3DDevice7* d = r->device;
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
    d->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    d->SetRenderState(D3DRENDERSTATE_CLIPPING, 1);
    d->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTFP_POINT);
    }

    // The drawing code cannot work without either buffer, so a missing one
    // fails the whole renderer rather than leaving a half-made one.
    r->mainVertexBuffer = createSystemBuffer(r->direct3d, D3DFVF_SCENEVERTEX, kMainVertexCount);
    if (r->mainVertexBuffer)
        r->skyVertexBuffer = createSystemBuffer(r->direct3d, D3DFVF_LVERTEX, kSkyVertexCount);
    if (!r->mainVertexBuffer || !r->skyVertexBuffer) {
        releaseAll(*r);
        return 1;
    }
    // Published last, so renderer() stays null on each failure path above.
    gRenderer = std::move(r);
    return 0;
}

Renderer* renderer() { return gRenderer.get(); }

void freeRenderer() {
    if (!gRenderer) return;
    releaseAll(*gRenderer);
    gRenderer.reset();
}

HRESULT beginFrame() {
    if (!gRenderer) return E_FAIL;
    return gRenderer->device->BeginScene();
}

void endFrame() {
    if (!gRenderer) return;
    gRenderer->device->EndScene();
    // Presenting follows EndScene, so the scene is closed before the frame is shown.
    gRenderer->context->UpdateFrame(0);
}

HRESULT drawDebugText(float x, float y, uint32_t colour, const char* text) {
    if (!gRenderer) return E_FAIL;
    // The factors are 1/640 and 1/480: the context takes fractions of the frame, so pixel (320,
    // 240) becomes about (0.5, 0.5).
    return gRenderer->context->DrawDebugText(x * 0.0015625f, y * 0.0020833334f, colour, text);
}

FrameSource* frameSource() {
    return gRenderer && gRenderer->context ? gRenderer->context->GetFrameSource() : nullptr;
}

void finishFrame() {
    if (gRenderer) (void)gRenderer->context->FinishFrame();
}

}  // namespace orv
