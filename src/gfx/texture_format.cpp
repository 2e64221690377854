// Packing 8-bit ARGB into the stored texture layouts, with rounding to the
// nearest 5- or 6-bit value.
#include "gfx/texture_format.h"

#include <cstring>

#include "gfx/d3d_types.h"

namespace orv {

// Converts between 0xAARRGGBB pixels and three packed layouts, one of 3 bytes and two of 2 bytes
// per pixel. Packing rounds each channel down to 5 or 6 bits with to5 and to6, and unpacking
// widens it again with from5 and from6. The functions share no state, and the caller sizes the
// buffers, for which this function gives the bytes per pixel. An unknown format gives 0 here and
// makes the pack and unpack loops write nothing.
uint32_t textureBytesPerPixel(uint32_t format) {
    switch (format) {
        case D3DX_SF_R8G8B8: return 3;
        case D3DX_SF_R5G6B5:
        case D3DX_SF_A1R5G5B5: return 2;
        default: return 0;
    }
}

// Adding 127, half the divisor, rounds to nearest instead of down: 128 gives (3968 + 127) / 255 =
// 16, and 255 gives 31.
static inline uint32_t to5(uint32_t v) { return (v * 31 + 127) / 255; }
static inline uint32_t to6(uint32_t v) { return (v * 63 + 127) / 255; }
// The top bits are repeated in the low ones so the full range is reached: 31 becomes 248 | 7 =
// 255, where a plain shift would stop at 248. Packing the result again returns the same 5-bit
// value.
static inline uint32_t from5(uint32_t v) { return (v << 3) | (v >> 2); }
static inline uint32_t from6(uint32_t v) { return (v << 2) | (v >> 4); }

void packPixels(uint32_t format, const uint32_t* argb, uint32_t n, uint8_t* dst) {
    // One loop per format, so that the choice is made once per call.
    switch (format) {
        case D3DX_SF_R8G8B8:
            for (uint32_t i = 0; i < n; ++i, dst += 3) {
                const uint32_t p = argb[i];
                dst[0] = static_cast<uint8_t>(p >> 16);
                dst[1] = static_cast<uint8_t>(p >> 8);
                dst[2] = static_cast<uint8_t>(p);
            }
            return;
        case D3DX_SF_R5G6B5:
            for (uint32_t i = 0; i < n; ++i, dst += 2) {
                const uint32_t p = argb[i];
                const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                const uint16_t w = static_cast<uint16_t>((to5(r) << 11) | (to6(g) << 5) | to5(b));
                // Copied bytewise because dst need not be aligned for a 16-bit store.
                std::memcpy(dst, &w, 2);
            }
            return;
        case D3DX_SF_A1R5G5B5:
            for (uint32_t i = 0; i < n; ++i, dst += 2) {
                const uint32_t p = argb[i];
                const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Alpha keeps one bit, split at 128: 0x80FF0000 packs to 0x8000 | 0x7C00 = 0xFC00
                // and unpacks as 0xFFFF0000.
                const uint16_t w = static_cast<uint16_t>(((a >= 128 ? 1u : 0u) << 15) |
                                                         (to5(r) << 10) | (to5(g) << 5) | to5(b));
                std::memcpy(dst, &w, 2);
            }
            return;
        default: return;
    }
}

uint32_t unpackPixel(uint32_t format, const uint8_t* src) {
    uint16_t w = 0;
    switch (format) {
        case D3DX_SF_R8G8B8:
            return 0xFF000000u | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
        case D3DX_SF_R5G6B5:
            std::memcpy(&w, src, 2);
            return 0xFF000000u | (from5(w >> 11) << 16) | (from6((w >> 5) & 63) << 8) |
                   from5(w & 31);
        case D3DX_SF_A1R5G5B5:
            std::memcpy(&w, src, 2);
            // Red needs its mask here because the alpha bit sits above it.
            return ((w & 0x8000) ? 0xFF000000u : 0u) | (from5((w >> 10) & 31) << 16) |
                   (from5((w >> 5) & 31) << 8) | from5(w & 31);
        default: return 0;
    }
}

void unpackPixels(uint32_t format, const uint8_t* src, uint32_t n, uint32_t* argb) {
    switch (format) {
        case D3DX_SF_R8G8B8:
            for (uint32_t i = 0; i < n; ++i, src += 3)
                argb[i] = 0xFF000000u | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
            return;
        case D3DX_SF_R5G6B5:
            for (uint32_t i = 0; i < n; ++i, src += 2) {
                // Low byte first, which matches the word packPixels copies out on a little-endian
                // machine.
                const uint32_t w = uint32_t(src[0]) | uint32_t(src[1]) << 8;
                argb[i] = 0xFF000000u | (from5(w >> 11) << 16) | (from6((w >> 5) & 63) << 8) |
                          from5(w & 31);
            }
            return;
        case D3DX_SF_A1R5G5B5:
            for (uint32_t i = 0; i < n; ++i, src += 2) argb[i] = unpackPixel(format, src);
            return;
        default: return;
    }
}

}  // namespace orv
