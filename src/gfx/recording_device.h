// The recording graphics back end: a test double that implements the device,
// the context and the D3DX back end seam without drawing, and writes every
// call as one line of stable text ("SetRenderState(22, 3)"): names, numeric
// values, floats with four decimals, textures and buffers by creation
// number ("tex#1", "vb#0"). Golden call logs compare that text. It also keeps
// the device state it was given so tests can ask for it. Not thread-safe;
// it allocates freely (it is not the per-frame path).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/d3d_types.h"
#include "gfx/device.h"
#include "gfx/graphics_backend.h"

namespace orv {

// The shared text log of one back end and everything created from it.
class CallLog {
public:
    // Appends one line built printf-style (no newline in fmt).
    void add(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// Floats as the log writes them: fixed four decimals, "-0.0000" as "0.0000",
// exponent form from 1e7 up.
std::string logFloat(float value);

class RecordingTexture;

class RecordingVertexBuffer : public IDirect3DVertexBuffer7 {
public:
    RecordingVertexBuffer(CallLog* log, int serial, uint32_t fvf, uint32_t count, uint32_t stride);
    HRESULT Lock(uint32_t flags, void** data, uint32_t* size) override;
    HRESULT Unlock() override;
    uint32_t Release() override;

    int serial() const { return serial_; }
    uint32_t stride() const { return stride_; }
    const uint8_t* bytes() const { return data_.data(); }
    bool locked() const { return locked_; }

private:
    CallLog* log_;
    int serial_;
    uint32_t stride_;
    std::vector<uint8_t> data_;
    bool locked_ = false;
};

class RecordingDevice : public IDirect3DDevice7 {
public:
    // Logs into log (not owned) or, when null, into its own log.
    explicit RecordingDevice(CallLog* log = nullptr);
    ~RecordingDevice() override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetTransform(uint32_t state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(uint32_t state, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL7* material) override;
    HRESULT SetLight(uint32_t index, const D3DLIGHT7* light) override;
    HRESULT LightEnable(uint32_t index, int enable) override;
    HRESULT SetRenderState(uint32_t state, uint32_t value) override;
    HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) override;
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    HRESULT DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                          uint32_t flags) override;
    HRESULT DrawPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                            uint32_t count, uint32_t flags) override;
    HRESULT DrawIndexedPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer,
                                   uint32_t startVertex, uint32_t numVertices,
                                   const uint16_t* indices, uint32_t indexCount,
                                   uint32_t flags) override;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
                          IDirectDrawSurface7** texture) override;

    // The log and its controls.
    const std::string& log() const { return log_->text(); }
    void clearLog() { log_->clear(); }
    CallLog* callLog() { return log_; }
    // Draw lines list their vertices (and indices) when set; default on.
    bool logVertices = true;
    // Makes CreateTexture fail (negative result) while set.
    bool failCreateTexture = false;
    // Makes UploadLevel of textures created from now on fail while set.
    bool failUpload = false;

    // The state last set (render states by number 0..255, stages 0..1).
    uint32_t renderState(uint32_t state) const;
    uint32_t textureStageState(uint32_t stage, uint32_t type) const;
    IDirectDrawSurface7* texture(uint32_t stage) const;
    D3DMATRIX transform(uint32_t state) const;
    D3DMATERIAL7 material() const { return material_; }
    D3DLIGHT7 light(uint32_t index) const;
    bool lightEnabled(uint32_t index) const;
    int sceneDepth() const { return inScene_; }
    // BeginScene calls so far: the number of the frame being drawn.
    int scenesBegun() const { return scenesBegun_; }
    int drawCalls() const { return drawCalls_; }

    // Used by textures and buffers created here.
    int nextSerial() { return serial_++; }
    void forgetTexture(IDirectDrawSurface7* texture);
    CallLog* logTarget() { return log_; }

private:
    void logVertexData(std::string& line, uint32_t fvf, const uint8_t* base, uint32_t stride,
                       uint32_t first, uint32_t count) const;
    std::string textureName(IDirectDrawSurface7* texture) const;

    CallLog ownLog_;
    CallLog* log_;
    std::array<uint32_t, 256> renderStates_{};
    std::array<std::array<uint32_t, 32>, 2> stageStates_{};
    std::array<IDirectDrawSurface7*, 2> textures_{};
    std::array<D3DMATRIX, 4> transforms_{};
    D3DMATERIAL7 material_{};
    std::array<D3DLIGHT7, D3DMAXLIGHTS> lights_{};
    std::array<bool, D3DMAXLIGHTS> lightOn_{};
    int inScene_ = 0;
    int scenesBegun_ = 0;
    int drawCalls_ = 0;
    int serial_ = 0;
    std::vector<RecordingTexture*> liveTextures_;
};

class RecordingTexture : public IDirectDrawSurface7 {
public:
    RecordingTexture(RecordingDevice* device, int serial, uint32_t width, uint32_t height,
                     uint32_t format, uint32_t levels, bool failUpload);
    uint32_t Release() override;
    uint32_t AddRef() override { return ++references_; }
    void GetTextureInfo(uint32_t* width, uint32_t* height, uint32_t* format,
                        uint32_t* levels) const override;
    HRESULT UploadLevel(uint32_t level, const void* packed) override;

    int serial() const { return serial_; }
    // Bytes of one level as last uploaded (empty before the first upload).
    const std::vector<uint8_t>& levelData(uint32_t level) const { return levelData_.at(level); }
    uint32_t uploadCount() const { return uploads_; }
    void detach() { device_ = nullptr; }

private:
    RecordingDevice* device_;
    int serial_;
    uint32_t width_, height_, format_, levels_;
    bool failUpload_;
    uint32_t references_ = 1;
    uint32_t uploads_ = 0;
    std::vector<std::vector<uint8_t>> levelData_;
};

// The context is also a frame source. The double draws nothing, so every
// frame it delivers is stamped instead: each pixel holds the frame's number
// (RecordingDevice::scenesBegun when it was read or queued) as
// frameStamp() encodes it, and a test can tell frames apart and check
// their order wherever they end up.
class RecordingContext : public ID3DXContext, public FrameSource {
public:
    RecordingContext(CallLog* log, uint32_t width, uint32_t height);
    IDirect3DDevice7* GetD3DDevice() override { return &device_; }
    IDirect3D7* GetD3D() override { return &direct3d_; }
    IDirectDraw7* GetDD() override { return &directDraw_; }
    HRESULT UpdateFrame(uint32_t flags) override;
    HRESULT DrawDebugText(float x, float y, uint32_t colour, const char* text) override;
    HRESULT Clear(uint32_t flags) override;
    // Hands back the stamped frame (unlogged: tests read pixels freely).
    int ReadFramePixels(uint8_t* rgba) override;
    FrameSource* GetFrameSource() override { return this; }
    HRESULT FinishFrame() override;
    void GetTargetSize(uint32_t* width, uint32_t* height) override;

    // FrameSource, three slots; every call is logged ("BeginFrameReadback(0)",
    // "FinishFrameReadback(0)", "ReadFrame()", " -> failed" when refused).
    FrameFormat format() const override;
    int slots() const override { return kReadbackSlots; }
    int begin(int slot) override;
    int finish(int slot, uint8_t* pixels) override;
    int read(uint8_t* pixels) override;

    // The colour (0xAABBGGRR as the 4 bytes R G B A read as a little-endian
    // word) of every pixel of frame n.
    static uint32_t frameStamp(int n);

    RecordingDevice& device() { return device_; }
    // Makes CreateVertexBuffer fail while set.
    bool failCreateVertexBuffer = false;
    // Frame-source controls: begin refuses frame numbers listed here, read
    // and finish fail while set, and the target's size (default: the size
    // asked for) may be made smaller, as a driver's size limit would.
    std::vector<int> refuseBeginFrames;
    bool failRead = false;
    bool failFinish = false;
    uint32_t targetWidth = 0, targetHeight = 0;

private:
    class Direct3D : public IDirect3D7 {
    public:
        explicit Direct3D(RecordingContext* owner) : owner_(owner) {}
        HRESULT CreateVertexBuffer(const D3DVERTEXBUFFERDESC* desc,
                                   IDirect3DVertexBuffer7** buffer, uint32_t flags) override;

    private:
        RecordingContext* owner_;
    };
    void stamp(uint8_t* pixels, int frame) const;

    static constexpr int kReadbackSlots = 3;
    CallLog* log_;
    // The frame number each slot holds, -1 when empty.
    int queuedFrame_[kReadbackSlots] = {-1, -1, -1};
    RecordingDevice device_;
    Direct3D direct3d_;
    IDirectDraw7 directDraw_;
};

class RecordingBackend : public GraphicsBackend {
public:
    RecordingBackend();
    HRESULT initialize() override;
    uint32_t deviceCount() override;
    HRESULT deviceDescription(uint32_t index, D3DX_DEVICEDESC* desc) override;
    HRESULT createContext(const ContextRequest& request, ID3DXContext** context) override;
    void contextRefused(const ContextRequest& request, HRESULT result) override;

    const std::string& log() const { return log_.text(); }
    void clearLog() { log_.clear(); }
    CallLog* callLog() { return &log_; }

    // Controls.
    std::vector<std::string> devices{"Recording device (hardware)", "Recording device (software)"};
    // The first this many createContext calls fail.
    int failContextAttempts = 0;
    // Fullscreen contexts fail (as a refused display mode would).
    bool refuseFullscreen = false;
    bool failInitialize = false;
    // The last context made (owned by whoever asked for it).
    RecordingContext* lastContext = nullptr;

private:
    void logRequest(const ContextRequest& request, const char* outcome);
    CallLog log_;
};

}  // namespace orv
