// Texture creation and level upload shared by the JPEG and PCX routes. The
// decoded picture is freed as soon as the uploads are done; a texture whose
// creation half-succeeded is released before returning none.
#include "image/texture_loader.h"

#include <cstdint>
#include <memory>
#include <new>

#include "gfx/d3dx.h"
#include "image/jpeg_reader.h"
#include "image/pcx_reader.h"

namespace orv {
namespace {

// Creates a texture of the given D3DX format with a full chain and uploads
// kUploadedMipLevels levels from the X8R8G8B8 source, each resampled from
// the whole picture. Null on any failure.
IDirectDrawSurface7* createFilledTexture(IDirect3DDevice7* device, const uint8_t* pixels,
                                         int32_t width, int32_t height, uint32_t format) {
    if (!device || !pixels || width < 1 || height < 1) return nullptr;
    uint32_t flags = 0;
    uint32_t textureWidth = static_cast<uint32_t>(width);
    uint32_t textureHeight = static_cast<uint32_t>(height);
    uint32_t textureFormat = format;
    uint32_t mipLevels = 0;
    IDirectDrawSurface7* texture = nullptr;
    if (FAILED(D3DXCreateTexture(device, &flags, &textureWidth, &textureHeight, &textureFormat,
                                 nullptr, &texture, &mipLevels)) ||
        !texture) {
        return nullptr;
    }
    const RECT source{0, 0, width, height};
    for (uint32_t level = 0; level < kUploadedMipLevels; ++level) {
        if (FAILED(D3DXLoadTextureFromMemory(device, texture, level, pixels, nullptr,
                                             D3DX_SF_X8R8G8B8, D3DX_DEFAULT, &source,
                                             D3DX_FT_LINEAR))) {
            texture->Release();
            return nullptr;
        }
    }
    return texture;
}

}  // namespace

IDirectDrawSurface7* loadJpegTexture(const char* name, IDirect3DDevice7* device, bool rgb24) {
    Image image;
    readJpeg(name, &image);
    if (!image.pixels) return nullptr;
    return createFilledTexture(device, image.pixels.get(), image.width, image.height,
                               rgb24 ? D3DX_SF_R8G8B8 : D3DX_SF_R5G6B5);
}

IDirectDrawSurface7* loadPcxTexture(const char* name, IDirect3DDevice7* device) {
    const PcxSize size = readPcxSize(name);
    if (size.width == 0 || size.height == 0) return nullptr;
    const std::unique_ptr<uint8_t[]> indices = readPcxPixels(name);
    const std::unique_ptr<uint8_t[]> palette = readPcxPalette(name);
    if (!indices || !palette) return nullptr;

    // readPcxSize and readPcxPixels read the same header window, so the index
    // buffer holds exactly width x height bytes.
    const size_t count = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[count * 4]);
    if (!pixels) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = palette.get() + 3 * static_cast<size_t>(indices[i]);
        uint8_t* pixel = pixels.get() + 4 * i;  // little-endian 0x00RRGGBB
        pixel[0] = entry[2];
        pixel[1] = entry[1];
        pixel[2] = entry[0];
        pixel[3] = 0;
    }
    return createFilledTexture(device, pixels.get(), size.width, size.height, D3DX_SF_R8G8B8);
}

IDirectDrawSurface7* loadTexture(IDirect3DDevice7* device, const char* name) {
    if (IDirectDrawSurface7* texture = loadJpegTexture(name, device, false)) return texture;
    return loadPcxTexture(name, device);
}

}  // namespace orv
