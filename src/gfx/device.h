// The graphics device interfaces, shaped like the part of Direct3D 7 and the
// D3DX context that the demo calls. Engine code draws only through these;
// the OpenGL back end (gfx/gl) and the recording test double
// (recording_device.h) implement them. Nothing here includes GL or SDL.
//
// Ownership: a context owns its device, its Direct3D and DirectDraw objects;
// vertex buffers and textures belong to whoever created them and are freed
// with Release(). Main thread only.
#pragma once

#include <cstdint>

#include "base/picture_space.h"
#include "gfx/d3d_types.h"
#include "gfx/frame_source.h"

namespace orv {

// A texture with its mip chain (a DirectDraw surface in Direct3D 7 terms).
class IDirectDrawSurface7 {
public:
    // Drops one reference; at zero the texture is destroyed (and unbound from
    // any stage of its device). Returns the references left.
    virtual uint32_t Release() = 0;
    virtual uint32_t AddRef() = 0;

    // What the texture was created as: size of level 0, D3DX_SF_* format and
    // the number of levels in its chain. Any out pointer may be null.
    virtual void GetTextureInfo(uint32_t* width, uint32_t* height, uint32_t* format,
                                uint32_t* levels) const = 0;
    // Replaces one level's pixels with data already packed in the texture's
    // format (rows top first, no gaps, the level's own size). Level must
    // exist. Used by D3DXLoadTextureFromMemory; D3D_OK or a negative result.
    virtual HRESULT UploadLevel(uint32_t level, const void* packed) = 0;

protected:
    virtual ~IDirectDrawSurface7() = default;
};

// A vertex buffer in system memory.
class IDirect3DVertexBuffer7 {
public:
    // Hands out the buffer's memory in *data and its size in bytes in *size
    // (size may be null). DDLOCK_DISCARDCONTENTS allows old content to be
    // dropped. Fails (DDERR_SURFACEBUSY) when already locked.
    virtual HRESULT Lock(uint32_t flags, void** data, uint32_t* size) = 0;
    virtual HRESULT Unlock() = 0;
    virtual uint32_t Release() = 0;

    uint32_t fvf() const { return fvf_; }
    uint32_t vertexCount() const { return vertexCount_; }

protected:
    IDirect3DVertexBuffer7(uint32_t fvf, uint32_t count) : fvf_(fvf), vertexCount_(count) {}
    virtual ~IDirect3DVertexBuffer7() = default;
    uint32_t fvf_;
    uint32_t vertexCount_;
};

class IDirectDraw7 {
public:
    virtual ~IDirectDraw7() = default;
};

class IDirect3D7 {
public:
    virtual ~IDirect3D7() = default;
    // A new buffer of desc->dwNumVertices vertices of format desc->dwFVF,
    // owned by the caller (Release). Fails with a negative result and a null
    // *buffer on a bad description or format.
    virtual HRESULT CreateVertexBuffer(const D3DVERTEXBUFFERDESC* desc,
                                       IDirect3DVertexBuffer7** buffer, uint32_t flags) = 0;
};

class IDirect3DDevice7 {
public:
    virtual ~IDirect3DDevice7() = default;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetTransform(uint32_t state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(uint32_t state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL7* material) = 0;
    // Light slots 0..D3DMAXLIGHTS-1.
    virtual HRESULT SetLight(uint32_t index, const D3DLIGHT7* light) = 0;
    virtual HRESULT LightEnable(uint32_t index, int enable) = 0;
    virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    // Stages 0 and 1; null unbinds. The device does not own the texture.
    virtual HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    virtual HRESULT DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices,
                                  uint32_t count, uint32_t flags) = 0;
    virtual HRESULT DrawPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer,
                                    uint32_t start, uint32_t count, uint32_t flags) = 0;
    virtual HRESULT DrawIndexedPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer,
                                           uint32_t startVertex, uint32_t numVertices,
                                           const uint16_t* indices, uint32_t indexCount,
                                           uint32_t flags) = 0;

    // Texture creation for D3DXCreateTexture: a texture of exactly this size,
    // D3DX_SF_* format and level count, owned by the caller. Negative on
    // failure with *texture null.
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t format,
                                  uint32_t levels, IDirectDrawSurface7** texture) = 0;
};

// The D3DX context: owns the drawable, the depth buffer and the device, and
// presents frames.
class ID3DXContext {
public:
    virtual ~ID3DXContext() = default;

    virtual IDirect3DDevice7* GetD3DDevice() = 0;
    virtual IDirect3D7* GetD3D() = 0;
    virtual IDirectDraw7* GetDD() = 0;
    // Presents the frame (flags 0).
    virtual HRESULT UpdateFrame(uint32_t flags) = 0;
    // Text with the context's own font; x and y are fractions 0..1 of the
    // target, colour 0xRRGGBB.
    virtual HRESULT DrawDebugText(float x, float y, uint32_t colour, const char* text) = 0;
    // D3DCLEAR_ZBUFFER clears depth to 1; D3DCLEAR_TARGET clears colour to black.
    virtual HRESULT Clear(uint32_t flags) = 0;

    // Copies the frame (the one drawn or last presented) into rgba at the
    // target's size (GetTargetSize), top row first, 4 bytes a pixel. 0, or
    // -1 when it cannot be read.
    virtual int ReadFramePixels(uint8_t* rgba) = 0;

    // Where a recording reads the frames drawn (null: frames cannot be
    // read that way). Owned by the context.
    virtual FrameSource* GetFrameSource() { return nullptr; }
    // Waits until everything drawn so far is finished (for timing).
    virtual HRESULT FinishFrame() { return D3D_OK; }
    // The size in pixels the 640 x 480 picture is drawn at. Back ends that
    // draw at the picture's own size need not say so.
    virtual void GetTargetSize(uint32_t* width, uint32_t* height) {
        if (width) *width = kFrameWidth;
        if (height) *height = kFrameHeight;
    }
};

}  // namespace orv
