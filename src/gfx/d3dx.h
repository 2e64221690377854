// The D3DX utility library of the device: initialisation, device
// enumeration, context creation, texture creation and level loading, and
// the vector/matrix/plane math. Context and device calls dispatch to the
// back end set with setGraphicsBackend; the math is plain code.
//
// Math follows the D3DX conventions: out pointer first, the out pointer
// returned; row vectors (a point is multiplied from the left, translation in
// row 3, A x B applies A first); right-handed perspective. Out may alias an
// input. Main thread for everything but the math, which is pure.
#pragma once

#include <cstdint>

#include "gfx/d3d_types.h"
#include "gfx/device.h"
#include "platform/platform.h"

namespace orv {

// D3D_OK, or D3DXERR_NOTINITIALIZED when no back end is set / it fails.
[[nodiscard]] HRESULT D3DXInitialize();
HRESULT D3DXUninitialize();

// Number of devices the user may choose from (0 before D3DXInitialize).
uint32_t D3DXGetDeviceCount();
// Fills *desc (driverDesc is the text shown to the user). Negative for an
// index out of range or a null desc.
HRESULT D3DXGetDeviceDescription(uint32_t deviceIndex, D3DX_DEVICEDESC* desc);

// A new context for the window, owned by the caller (delete it), in *context;
// negative result and null otherwise. More than one back buffer is accepted
// only with D3DX_CONTEXT_FULLSCREEN.
[[nodiscard]] HRESULT D3DXCreateContextEx(uint32_t deviceIndex, uint32_t flags, HWND window,
                                          HWND focusWindow, uint32_t colourBits,
                                          uint32_t alphaBits, uint32_t depthBits,
                                          uint32_t stencilBits, uint32_t backBuffers,
                                          uint32_t width, uint32_t height, uint32_t refreshRate,
                                          ID3DXContext** context);
[[nodiscard]] HRESULT D3DXCreateContext(uint32_t deviceIndex, uint32_t flags, HWND window,
                                        uint32_t width, uint32_t height, ID3DXContext** context);

// A texture on the device. *width and *height are rounded up to powers of two
// (at most 2048) and written back; *format must be R8G8B8, R5G6B5 or
// A1R5G5B5 (D3DX_DEFAULT picks R8G8B8) and is written back; *numMipMaps 0
// (or null) asks for the full chain down to 1 x 1, otherwise at most that
// many levels, and is written back. *flags D3DX_TEXTURE_NOMIPMAP gives one
// level. The texture is owned by the caller (Release). Negative on failure.
[[nodiscard]] HRESULT D3DXCreateTexture(IDirect3DDevice7* device, uint32_t* flags,
                                        uint32_t* width, uint32_t* height, uint32_t* format,
                                        void* palette, IDirectDrawSurface7** texture,
                                        uint32_t* numMipMaps);

// Resamples the srcRect part (null: all) of 32-bit X8R8G8B8 / A8R8G8B8
// source pixels (srcPitch bytes a row, D3DX_DEFAULT: width x 4) into one
// level of the texture with a linear (D3DX_FT_LINEAR) or point filter. A
// level past the chain's end means the smallest level. X8R8G8B8 sources are
// opaque. Negative on a null pointer, an empty rectangle or another format.
[[nodiscard]] HRESULT D3DXLoadTextureFromMemory(IDirect3DDevice7* device,
                                                IDirectDrawSurface7* texture, uint32_t mipLevel,
                                                const void* srcMemory, const void* srcPalette,
                                                uint32_t srcFormat, uint32_t srcPitch,
                                                const RECT* srcRect, uint32_t filter);

// Vectors. Normalisation leaves a vector of squared length <= 1e-10 at zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
// out = v x m (row vector).
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// Matrices.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = m1 x m2: m1 is applied first.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// The inverse; null (and *out untouched) when m is singular. *determinant
// receives the determinant when not null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
// Rotations by an angle in radians; about x the rows are (1,0,0), (0,c,s), (0,-s,c).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Right-handed: m22 = cot(fovy/2), m11 = m22 x aspect, m33 = zf / (zn - zf),
// m34 = -1, m43 = zn x m33.
D3DXMATRIX* D3DXMatrixPerspectiveFov(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                     float zf);

// Planes (a, b, c, d): a point p lies on it when a p.x + b p.y + c p.z + d = 0.
// Through point with the given normal: (n, -n . point).
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                    const D3DXVECTOR3* normal);
// The plane carried through m by one of its points and its normal (exact for
// matrices whose upper 3 x 3 is orthonormal).
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m);

}  // namespace orv
