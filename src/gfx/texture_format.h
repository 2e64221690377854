// The texture formats the device stores (R8G8B8, R5G6B5, A1R5G5B5) and the
// packing of 8-bit ARGB into them. The packed layouts are what both back
// ends keep: R8G8B8 as bytes R, G, B; R5G6B5 as a 16-bit word r:5 g:6 b:5
// (red high); A1R5G5B5 as a 16-bit word a:1 r:5 g:5 b:5 (alpha high). Not a
// resampler (see d3dx_texture.cpp).
#pragma once

#include <cstdint>

namespace orv {

// Bytes per pixel of a storable format, 0 for any other value.
uint32_t textureBytesPerPixel(uint32_t format);

// Packs n pixels of 0xAARRGGBB into dst in the format's layout.
void packPixels(uint32_t format, const uint32_t* argb, uint32_t n, uint8_t* dst);

// The 0xAARRGGBB value of one packed pixel (alpha 255 without an alpha bit).
uint32_t unpackPixel(uint32_t format, const uint8_t* src);

// unpackPixel over n pixels from src into argb.
void unpackPixels(uint32_t format, const uint8_t* src, uint32_t n, uint32_t* argb);

// Size of mip level `level` of a width x height texture (never below 1).
inline uint32_t mipSize(uint32_t size, uint32_t level) {
    const uint32_t s = level >= 32 ? 0 : size >> level;
    return s ? s : 1;
}

}  // namespace orv
