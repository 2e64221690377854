// Texture loaders: turn a picture in the process-wide storage into a device
// texture with a full mip chain. JPEG pictures come in a 24-bit (R8G8B8) or
// 16-bit (R5G6B5) form, palettised PCX pictures in 24-bit form; loadTexture
// tries JPEG first and falls back to PCX. Every level is resampled by the
// device library from the full picture. There is no cache: every call
// decodes the picture and creates a new texture.
#pragma once

#include "gfx/device.h"

namespace orv {

// Number of levels uploaded for every texture. Chains shorter than this
// (pictures of 64 x 64 and smaller) take the extra uploads as their
// smallest level.
constexpr uint32_t kUploadedMipLevels = 8;

// A new texture from a JPEG picture, R8G8B8 if rgb24 is true else R5G6B5.
// Null if the picture is absent (readJpeg has then shown "Picture not
// found:"), does not decode, or texture creation or any level upload fails;
// nothing is left allocated then. The caller owns one reference (Release).
// Main thread only.
[[nodiscard]] IDirectDrawSurface7* loadJpegTexture(const char* name, IDirect3DDevice7* device,
                                                   bool rgb24);

// A new R8G8B8 texture from an 8-bit palettised PCX picture, each index
// expanded through the palette to 0x00RRGGBB. Null (and no message) if the
// picture is absent or invalid, or creation or an upload fails. The caller
// owns one reference (Release). Main thread only.
[[nodiscard]] IDirectDrawSurface7* loadPcxTexture(const char* name, IDirect3DDevice7* device);

// The loader for scene pictures: loadJpegTexture(name, device, false), else
// loadPcxTexture(name, device). An absent name shows "Picture not found:"
// once; a PCX picture first fails inside libjpeg (its message goes to
// stderr). Null if both routes fail. The caller owns one reference.
[[nodiscard]] IDirectDrawSurface7* loadTexture(IDirect3DDevice7* device, const char* name);

}  // namespace orv
