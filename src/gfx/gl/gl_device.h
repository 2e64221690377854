// The OpenGL implementation of the 3D device: keeps the Direct3D state it is
// given, and at each draw turns what changed into GL calls (the only place
// that filters redundant GL state). Vertices are streamed through
// preallocated ring buffers, so drawing never touches the C++ heap.
// Requires its GL context current. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/gl/gl_api.h"

#include "gfx/d3d_types.h"
#include "gfx/device.h"

namespace orv::gl {

class GlDevice;

class GlTexture : public IDirectDrawSurface7 {
public:
    GlTexture(GlDevice* device, GLuint name, uint32_t width, uint32_t height, uint32_t format,
              uint32_t levels);
    uint32_t Release() override;
    uint32_t AddRef() override { return ++references_; }
    void GetTextureInfo(uint32_t* width, uint32_t* height, uint32_t* format,
                        uint32_t* levels) const override;
    HRESULT UploadLevel(uint32_t level, const void* packed) override;

    GLuint name() const { return name_; }
    void detach() { device_ = nullptr; name_ = 0; }

private:
    GlDevice* device_;
    GLuint name_;
    uint32_t width_, height_, format_, levels_;
    uint32_t references_ = 1;
    // Levels uploaded (bit per level) and how many of them, from level 0
    // without a gap, GL may sample.
    uint32_t filledMask_ = 0;
    uint32_t filledLevels_ = 0;
};

class GlVertexBuffer : public IDirect3DVertexBuffer7 {
public:
    GlVertexBuffer(uint32_t fvf, uint32_t count, uint32_t stride);
    HRESULT Lock(uint32_t flags, void** data, uint32_t* size) override;
    HRESULT Unlock() override;
    uint32_t Release() override;

    const uint8_t* bytes() const { return data_.data(); }
    uint32_t stride() const { return stride_; }
    bool locked() const { return locked_; }

private:
    std::vector<uint8_t> data_;
    uint32_t stride_;
    bool locked_ = false;
};

class GlDirect3D : public IDirect3D7 {
public:
    HRESULT CreateVertexBuffer(const D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer,
                               uint32_t flags) override;
};

// Bytes per vertex of the three supported formats, 0 for any other.
uint32_t vertexStride(uint32_t fvf);

class GlDevice : public IDirect3DDevice7 {
public:
    GlDevice(uint32_t width, uint32_t height);
    ~GlDevice() override;
    // Compiles the programs and makes the buffers; false on any GL failure.
    [[nodiscard]] bool initialize();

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

    // Someone else (presentation, debug text, clears) changed GL state
    // behind the cache: everything is sent again at the next draw.
    void invalidateGlState();
    // Depth writes must be on for a depth clear; the cache is told.
    void prepareDepthClear();
    void forgetTexture(GlTexture* texture);
    // The target the picture is drawn into changed size: the picture's
    // 640 x 480 space (pre-transformed vertices included) is scaled to it.
    void setTargetSize(uint32_t width, uint32_t height);
    // The packed pixels of a texture format as 0xAARRGGBB words (BGRA bytes)
    // for GL, in a buffer the device keeps; valid until the next call.
    const uint32_t* widenForUpload(uint32_t format, const void* packed, uint32_t count);

private:
    enum Variant { kScene = 0, kLit = 1, kScreen = 2, kVariantCount = 3 };
    struct Program {
        GLuint name = 0;
        GLint worldViewProjection = -1, world = -1, normalMatrix = -1, pixel = -1;
        GLint halfPixel = -1, targetPixel = -1;
        GLint lighting = -1, globalAmbient = -1;
        GLint materialDiffuse = -1, materialAmbient = -1, materialEmissive = -1;
        GLint lightCount = -1, lightType = -1, lightDiffuse = -1, lightAmbient = -1;
        GLint lightPosition = -1, lightDirection = -1, lightRange = -1, lightSpot = -1;
        GLint texIndex0 = -1, texIndex1 = -1, texture0 = -1, texture1 = -1;
        GLint colourOp0 = -1, alphaOp0 = -1, colourOp1 = -1, textureFactor = -1;
        // Serial of each uniform group last sent to this program.
        uint32_t sentTransforms = 0, sentLights = 0, sentMaterial = 0, sentStages = 0;
    };
    struct StreamRing {
        GLuint buffer = 0;
        GLenum target = 0;
        uint32_t size = 0;
        uint32_t head = 0;
    };

    // Links the variant's vertex stage with the shared fragment stage `fs`.
    bool buildProgram(Variant variant, GLuint fs);
    // Copies bytes into the ring at an offset aligned to `align`; false when
    // it cannot hold them. *offset receives the position.
    bool stream(StreamRing& ring, const void* data, uint64_t bytes, uint32_t align,
                uint32_t* offset);
    Program* prepareDraw(uint32_t fvf);
    // Points the variant's attributes at vertex data starting `base` bytes
    // into the vertex ring (its vertex array must be bound). OpenGL ES has
    // no base-vertex draws, so there every draw points them at its own
    // vertices; desktop GL points them once, at 0.
    void pointAttributes(Variant variant, uintptr_t base);
    Variant variantOf(uint32_t fvf) const;
    void applyFixedState();
    void applyTextures();
    void uploadUniforms(Program& p, Variant variant);
    void computeStageModes();
    void sendTargetSize(const Program& p) const;

    uint32_t width_, height_;
    uint32_t targetWidth_, targetHeight_;
    std::array<uint32_t, 256> renderStates_{};
    std::array<std::array<uint32_t, 32>, 2> stageStates_{};
    std::array<GlTexture*, 2> textures_{};
    std::array<D3DMATRIX, 4> transforms_{};
    D3DMATERIAL7 material_{};
    std::array<D3DLIGHT7, D3DMAXLIGHTS> lights_{};
    std::array<bool, D3DMAXLIGHTS> lightOn_{};
    bool inScene_ = false;

    // Serials of the uniform groups (bumped when the Direct3D state changes).
    uint32_t transformSerial_ = 1, lightSerial_ = 1, materialSerial_ = 1, stageSerial_ = 1;
    float worldViewProjection_[16]{}, normalMatrix_[16]{};
    int colourOp0_ = 0, alphaOp0_ = 0, colourOp1_ = 0;

    // GL objects.
    std::array<Program, kVariantCount> programs_{};
    std::array<GLuint, kVariantCount> vertexArrays_{};
    StreamRing vertexRing_, indexRing_;
    std::array<uintptr_t, kVariantCount> attributeBase_{};
    GLuint whiteTexture_ = 0;
    std::array<GLuint, 2> samplers_{};

    // What GL holds now (the cache that filters redundant calls).
    struct Applied {
        bool valid = false;
        GLuint program = 0;
        GLuint vertexArray = 0;
        bool depthTest = false, depthWrite = true, blend = false, cull = false;
        GLenum cullFace = 0;
        GLenum srcBlend = 0, dstBlend = 0;
        std::array<GLuint, 2> textures{};
        std::array<uint32_t, 2> samplerKey{};
    } applied_;

    std::vector<GlTexture*> liveTextures_;
    std::vector<uint32_t> uploadScratch_;  // load time only
};

}  // namespace orv::gl
