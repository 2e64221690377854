// D3DX texture creation (size rounding, mip chain length) and level loading:
// the whole source rectangle is resampled on the CPU into the level's size
// and packed into the texture's format, then handed to the texture. Load
// time only; it allocates scratch buffers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/d3dx.h"
#include "gfx/texture_format.h"

namespace orv {

namespace {

constexpr uint32_t kMaxTextureSize = 2048;

uint32_t roundUpPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < kMaxTextureSize) p <<= 1;
    return p;
}

// Weights of one output sample over the source. Linear filtering is a
// tent (bilinear) when enlarging and, when shrinking, the average of the
// source area the output pixel covers (partial pixels weighted by their
// share), so every source pixel counts and a 2:1 step is the 2 x 2 mean.
struct Tap {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t weightIndex = 0;
};

void buildTaps(uint32_t srcSize, uint32_t dstSize, bool linear, std::vector<Tap>& taps,
               std::vector<float>& weights) {
    taps.assign(dstSize, Tap{});
    weights.clear();
    const double scale = double(srcSize) / double(dstSize);
    for (uint32_t i = 0; i < dstSize; ++i) {
        Tap& tap = taps[i];
        tap.weightIndex = static_cast<uint32_t>(weights.size());
        const double centre = (i + 0.5) * scale;  // in source pixel units
        if (!linear) {
            tap.first = std::min<uint32_t>(static_cast<uint32_t>(centre), srcSize - 1);
            tap.count = 1;
            weights.push_back(1.0f);
            continue;
        }
        if (scale > 1.0) {
            const double lo = i * scale, hi = (i + 1) * scale;
            const uint32_t first = static_cast<uint32_t>(lo);
            const uint32_t last = std::min<uint32_t>(srcSize - 1, static_cast<uint32_t>(std::ceil(hi)) - 1);
            tap.first = first;
            tap.count = last - first + 1;
            for (uint32_t s = first; s <= last; ++s) {
                const double overlap = std::min<double>(s + 1, hi) - std::max<double>(s, lo);
                weights.push_back(static_cast<float>(std::max(0.0, overlap) / scale));
            }
            continue;
        }
        // Enlarging: the two nearest source centres, clamped at the edges.
        const double x = centre - 0.5;
        const double base = std::floor(x);
        const double t = x - base;
        const int64_t s0 = std::clamp<int64_t>(static_cast<int64_t>(base), 0, srcSize - 1);
        const int64_t s1 = std::clamp<int64_t>(static_cast<int64_t>(base) + 1, 0, srcSize - 1);
        if (s0 == s1) {
            tap.first = static_cast<uint32_t>(s0);
            tap.count = 1;
            weights.push_back(1.0f);
        } else {
            tap.first = static_cast<uint32_t>(s0);
            tap.count = 2;
            weights.push_back(static_cast<float>(1.0 - t));
            weights.push_back(static_cast<float>(t));
        }
    }
}

// log2 of a power of two, or -1 for any other value.
int exactLog2(uint32_t v) {
    if (v == 0 || (v & (v - 1)) != 0) return -1;
    int n = 0;
    while ((v >> n) != 1) ++n;
    return n;
}

// Linear filtering of a power-of-two reduction (every level of a
// power-of-two picture, and level 0 as a copy): each output pixel is the
// mean of its 2^a x 2^b source block, rounded half up. That is exactly what
// the general path computes in floats (its weights are powers of two and
// its sums stay exact at these sizes), but summed in integers, one pass
// over the source, with no float buffer. The source is little-endian
// 0xAARRGGBB words (bytes B, G, R, A). Sums fit in 32 bits while
// a + b <= 24; callers check.
void reduceByBlocks(const uint8_t* srcBase, uint32_t pitch, uint32_t srcH, uint32_t dstW,
                    uint32_t dstH, int a, int b, bool opaque, uint32_t* argb) {
    const uint32_t alphaBits = opaque ? 0xFF000000u : 0u;
    if (a == 0 && b == 0) {  // the level is the picture itself
        for (uint32_t y = 0; y < dstH; ++y) {
            uint32_t* out = argb + static_cast<size_t>(y) * dstW;
            std::memcpy(out, srcBase + static_cast<size_t>(y) * pitch, static_cast<size_t>(dstW) * 4);
            for (uint32_t x = 0; x < dstW; ++x) out[x] |= alphaBits;
        }
        return;
    }
    const uint32_t blockW = 1u << a, blockH = 1u << b;
    const int shift = a + b;
    const uint32_t half = 1u << (shift - 1);
    std::vector<uint32_t> sums(static_cast<size_t>(dstW) * 4);
    for (uint32_t oy = 0; oy < dstH; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (uint32_t k = 0; k < blockH; ++k) {
            const uint32_t y = oy * blockH + k;
            if (y >= srcH) break;
            const uint8_t* row = srcBase + static_cast<size_t>(y) * pitch;
            uint32_t* acc = sums.data();
            for (uint32_t ox = 0; ox < dstW; ++ox, acc += 4) {
                const uint8_t* p = row + static_cast<size_t>(ox) * blockW * 4;
                if (a <= 8) {
                    // Two channels per word in 16-bit lanes: at most 256
                    // bytes of 255 per lane, no carry between them.
                    uint32_t blueRed = 0, greenAlpha = 0;
                    for (uint32_t i = 0; i < blockW; ++i, p += 4) {
                        uint32_t v;
                        std::memcpy(&v, p, 4);
                        blueRed += v & 0x00FF00FFu;
                        greenAlpha += (v >> 8) & 0x00FF00FFu;
                    }
                    acc[0] += blueRed & 0xFFFFu;
                    acc[1] += greenAlpha & 0xFFFFu;
                    acc[2] += blueRed >> 16;
                    acc[3] += greenAlpha >> 16;
                } else {
                    for (uint32_t i = 0; i < blockW; ++i, p += 4) {
                        acc[0] += p[0];
                        acc[1] += p[1];
                        acc[2] += p[2];
                        acc[3] += p[3];
                    }
                }
            }
        }
        const uint32_t* acc = sums.data();
        uint32_t* out = argb + static_cast<size_t>(oy) * dstW;
        for (uint32_t ox = 0; ox < dstW; ++ox, acc += 4) {
            const uint32_t blue = (acc[0] + half) >> shift;
            const uint32_t green = (acc[1] + half) >> shift;
            const uint32_t red = (acc[2] + half) >> shift;
            const uint32_t alpha = opaque ? 255u : (acc[3] + half) >> shift;
            out[ox] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
}

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice7* device, uint32_t* flags, uint32_t* width,
                          uint32_t* height, uint32_t* format, void* /*palette*/,
                          IDirectDrawSurface7** texture, uint32_t* numMipMaps) {
    if (!texture) return D3DXERR_INVALIDPARAMETER;
    *texture = nullptr;
    if (!device) return D3DXERR_INVALIDPARAMETER;
    uint32_t w = width && *width != 0 && *width != D3DX_DEFAULT ? *width : 256;
    uint32_t h = height && *height != 0 && *height != D3DX_DEFAULT ? *height : 256;
    w = roundUpPowerOfTwo(w);
    h = roundUpPowerOfTwo(h);
    uint32_t f = format && *format != D3DX_DEFAULT && *format != D3DX_SF_UNKNOWN
                     ? *format
                     : D3DX_SF_R8G8B8;
    if (textureBytesPerPixel(f) == 0) return D3DXERR_CAPSNOTSUPPORTED;
    uint32_t fullChain = 1;
    while ((std::max(w, h) >> fullChain) != 0) ++fullChain;
    uint32_t levels = fullChain;
    if (flags && (*flags & D3DX_TEXTURE_NOMIPMAP)) levels = 1;
    else if (numMipMaps && *numMipMaps != 0 && *numMipMaps != D3DX_DEFAULT)
        levels = std::min(*numMipMaps, fullChain);
    const HRESULT hr = device->CreateTexture(w, h, f, levels, texture);
    if (FAILED(hr)) {
        *texture = nullptr;
        return hr;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (format) *format = f;
    if (numMipMaps) *numMipMaps = levels;
    return D3D_OK;
}

HRESULT D3DXLoadTextureFromMemory(IDirect3DDevice7* device, IDirectDrawSurface7* texture,
                                  uint32_t mipLevel, const void* srcMemory,
                                  const void* /*srcPalette*/, uint32_t srcFormat,
                                  uint32_t srcPitch, const RECT* srcRect, uint32_t filter) {
    if (!device || !texture || !srcMemory || !srcRect) return D3DXERR_INVALIDPARAMETER;
    if (srcFormat != D3DX_SF_X8R8G8B8 && srcFormat != D3DX_SF_A8R8G8B8)
        return D3DXERR_CAPSNOTSUPPORTED;
    if (srcRect->left < 0 || srcRect->top < 0 || srcRect->right <= srcRect->left ||
        srcRect->bottom <= srcRect->top)
        return D3DXERR_INVALIDPARAMETER;
    const bool linear = filter == D3DX_FT_LINEAR || filter == D3DX_DEFAULT;
    if (!linear && filter != D3DX_FT_POINT) return D3DXERR_INVALIDPARAMETER;

    uint32_t width = 0, height = 0, format = 0, levels = 0;
    texture->GetTextureInfo(&width, &height, &format, &levels);
    if (levels == 0) return D3DXERR_INVALIDPARAMETER;
    // A level past the end of the chain means the smallest one.
    const uint32_t level = std::min(mipLevel, levels - 1);
    const uint32_t dstW = mipSize(width, level), dstH = mipSize(height, level);

    // Pictures larger than any texture are refused rather than resampled.
    constexpr int32_t kMaxSource = 16384;
    if (srcRect->right > kMaxSource || srcRect->bottom > kMaxSource) return D3DXERR_INVALIDPARAMETER;
    const uint32_t srcW = static_cast<uint32_t>(srcRect->right - srcRect->left);
    const uint32_t srcH = static_cast<uint32_t>(srcRect->bottom - srcRect->top);
    const uint32_t pitch = srcPitch == D3DX_DEFAULT ? static_cast<uint32_t>(srcRect->right) * 4u : srcPitch;
    if (pitch < static_cast<uint32_t>(srcRect->right) * 4u) return D3DXERR_INVALIDPARAMETER;
    const bool opaque = srcFormat == D3DX_SF_X8R8G8B8;
    const uint8_t* srcBase = static_cast<const uint8_t*>(srcMemory) +
                             static_cast<size_t>(srcRect->top) * pitch +
                             static_cast<size_t>(srcRect->left) * 4u;

    // Level scratch kept between calls: a texture's levels are loaded one
    // after another, and fresh buffers for each would be fresh pages.
    static thread_local std::vector<uint32_t> argb;
    static thread_local std::vector<uint8_t> packed;
    const size_t count = static_cast<size_t>(dstW) * dstH;
    if (argb.size() < count) argb.resize(count);
    if (packed.size() < count * 3) packed.resize(count * 3);
    const int a = srcW >= dstW && srcW % dstW == 0 ? exactLog2(srcW / dstW) : -1;
    const int b = srcH >= dstH && srcH % dstH == 0 ? exactLog2(srcH / dstH) : -1;
    if (linear && a >= 0 && b >= 0 && a + b <= 24) {
        reduceByBlocks(srcBase, pitch, srcH, dstW, dstH, a, b, opaque, argb.data());
        packPixels(format, argb.data(), dstW * dstH, packed.data());
        return texture->UploadLevel(level, packed.data());
    }

    std::vector<Tap> xTaps, yTaps;
    std::vector<float> xWeights, yWeights;
    buildTaps(srcW, dstW, linear, xTaps, xWeights);
    buildTaps(srcH, dstH, linear, yTaps, yWeights);

    // Horizontal pass over every source row into floats, then vertical.
    std::vector<float> rows(static_cast<size_t>(srcH) * dstW * 4);
    for (uint32_t y = 0; y < srcH; ++y) {
        const uint8_t* row = srcBase + static_cast<size_t>(y) * pitch;
        float* out = &rows[static_cast<size_t>(y) * dstW * 4];
        for (uint32_t x = 0; x < dstW; ++x) {
            const Tap& tap = xTaps[x];
            float acc[4] = {0, 0, 0, 0};
            for (uint32_t k = 0; k < tap.count; ++k) {
                uint32_t p;
                std::memcpy(&p, row + static_cast<size_t>(tap.first + k) * 4, 4);
                const float w = xWeights[tap.weightIndex + k];
                acc[0] += w * float(p >> 24);
                acc[1] += w * float((p >> 16) & 0xFF);
                acc[2] += w * float((p >> 8) & 0xFF);
                acc[3] += w * float(p & 0xFF);
            }
            std::memcpy(out + x * 4, acc, sizeof(acc));
        }
    }
    for (uint32_t y = 0; y < dstH; ++y) {
        const Tap& tap = yTaps[y];
        for (uint32_t x = 0; x < dstW; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (uint32_t k = 0; k < tap.count; ++k) {
                const float* p = &rows[(static_cast<size_t>(tap.first + k) * dstW + x) * 4];
                const float w = yWeights[tap.weightIndex + k];
                for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
            }
            uint32_t v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = static_cast<uint32_t>(std::clamp(acc[c] + 0.5f, 0.0f, 255.0f));
            if (opaque) v[0] = 255;
            argb[static_cast<size_t>(y) * dstW + x] = (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
        }
    }
    packPixels(format, argb.data(), dstW * dstH, packed.data());
    return texture->UploadLevel(level, packed.data());
}

}  // namespace orv
