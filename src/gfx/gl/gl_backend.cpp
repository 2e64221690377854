// Placeholder until the OpenGL device lands: enumerates nothing and makes no
// context, so start-up fails cleanly.
#include "gfx/gl/gl_backend.h"

namespace orv {

namespace {
class GlBackend : public GraphicsBackend {
public:
    HRESULT initialize() override { return D3D_OK; }
    uint32_t deviceCount() override { return 0; }
    HRESULT deviceDescription(uint32_t, D3DX_DEVICEDESC*) override {
        return D3DXERR_INVALIDPARAMETER;
    }
    HRESULT createContext(const ContextRequest&, ID3DXContext** context) override {
        *context = nullptr;
        return D3DXERR_NODIRECT3DDEVICEAVAILABLE;
    }
};
}  // namespace

GraphicsBackend* glGraphicsBackend() {
    static GlBackend backend;
    return &backend;
}

}  // namespace orv
