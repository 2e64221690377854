// Texture creation and level loading through D3DX on the recording device:
// chain lengths, size rounding, levels past the chain's end, the resampling
// of the whole picture into each level, packing, and bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/d3dx.h"
#include "gfx/recording_device.h"
#include "gfx/texture_format.h"

namespace orv {
namespace {

// Creates textures through D3DX on a recording device, loads pictures into their levels and
// unpacks the stored bytes to compare them with values worked out in the tests. The pixel tests
// share one path: create returns the texture with its parameters as the call rewrote them, load
// resamples a whole picture into one level, and texel reads one stored pixel back as 32-bit ARGB.
// Reading back casts the interface pointer to RecordingTexture, which holds because a
// RecordingDevice made it. The remaining tests cover returned sizes, refused arguments and the
// order in which textures and device go away.
struct Created {
    IDirectDrawSurface7* texture = nullptr;
    uint32_t width, height, format, levels;
};

// Width, height, format and levels are passed by address and overwritten, so the result holds what
// was made and not what was asked for; levels = 0 asks for the full chain. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value, so after a failure the
// caller still gets the struct.
Created create(RecordingDevice& device, uint32_t width, uint32_t height, uint32_t format,
               uint32_t levels = 0) {
    Created c{nullptr, width, height, format, levels};
    uint32_t flags = 0;
    EXPECT_EQ(D3DXCreateTexture(&device, &flags, &c.width, &c.height, &c.format, nullptr,
                                &c.texture, &c.levels),
              D3D_OK);
    return c;
}

// The picture must hold at least w * h pixels in rows without padding, since the rectangle covers
// all of it and the pitch is left at its default. The size of the vector is not checked against w
// and h.
HRESULT load(RecordingDevice& device, IDirectDrawSurface7* texture, uint32_t level,
             const std::vector<uint32_t>& pixels, int32_t w, int32_t h,
             uint32_t srcFormat = D3DX_SF_X8R8G8B8) {
    const RECT rect{0, 0, w, h};
    return D3DXLoadTextureFromMemory(&device, texture, level, pixels.data(), nullptr, srcFormat,
                                     D3DX_DEFAULT, &rect, D3DX_FT_LINEAR);
}

// The index counts texels row by row from the top left, so (x, y) is y * level width + x, with no
// padding between rows. The format must be the one the texture was created with, as it sets both
// the byte step and the decoding.
uint32_t texel(const RecordingTexture* t, uint32_t level, uint32_t index, uint32_t format) {
    return unpackPixel(format, t->levelData(level).data() + index * textureBytesPerPixel(format));
}

TEST(D3DXTexture, ChainLengthAndSizeRounding) {
    RecordingDevice device;
    struct Case {
        uint32_t width, height, format, levels;
        uint32_t outWidth, outHeight, outLevels;
    };
    // Sides round up to a power of two and a full chain runs until the longer side is 1: 100 x 60
    // becomes 128 x 64, and 128, 64, 32, 16, 8, 4, 2, 1 makes eight levels. The last case asks for
    // three levels and gets three, although 512 would allow ten.
    const Case cases[] = {
        {256, 256, D3DX_SF_R5G6B5, 0, 256, 256, 9},
        {256, 256, D3DX_SF_R8G8B8, 0, 256, 256, 9},
        {8, 8, D3DX_SF_R8G8B8, 0, 8, 8, 4},
        {100, 60, D3DX_SF_A1R5G5B5, 0, 128, 64, 8},
        {512, 16, D3DX_SF_R8G8B8, 3, 512, 16, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        Created t = create(device, c.width, c.height, c.format, c.levels);
        ASSERT_NE(t.texture, nullptr);
        EXPECT_EQ(t.width, c.outWidth);
        EXPECT_EQ(t.height, c.outHeight);
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.levels, c.outLevels);
        uint32_t w = 0, h = 0, f = 0, l = 0;
        // The texture is asked as well, because the values handed back by the create call could be
        // right while the texture itself was made differently.
        t.texture->GetTextureInfo(&w, &h, &f, &l);
        EXPECT_EQ(w, c.outWidth);
        EXPECT_EQ(h, c.outHeight);
        EXPECT_EQ(f, c.format);
        EXPECT_EQ(l, c.outLevels);
        t.texture->Release();
    }
}

TEST(D3DXTexture, EightUploadsOfASmallPictureLandOnItsSmallestLevel) {
    // An 8 x 8 picture has four levels; levels 4 to 7 mean level 3 (1 x 1).
    RecordingDevice device;
    Created t = create(device, 8, 8, D3DX_SF_R5G6B5);
    ASSERT_EQ(t.levels, 4u);
    // Drops what creation logged, so that the comparison below sees uploads alone.
    device.clearLog();
    const std::vector<uint32_t> white(64, 0x00FFFFFF);
    for (uint32_t level = 0; level < 8; ++level) EXPECT_EQ(load(device, t.texture, level, white, 8, 8), D3D_OK);
    EXPECT_EQ(device.log(), "UploadLevel(tex#0, 0)\nUploadLevel(tex#0, 1)\nUploadLevel(tex#0, 2)\n"
                            "UploadLevel(tex#0, 3)\nUploadLevel(tex#0, 3)\nUploadLevel(tex#0, 3)\n"
                            "UploadLevel(tex#0, 3)\nUploadLevel(tex#0, 3)\n");
    auto* recorded = static_cast<RecordingTexture*>(t.texture);
    // One 16-bit texel is two bytes, which shows that the level really is 1 x 1.
    EXPECT_EQ(recorded->levelData(3).size(), 2u);
    EXPECT_EQ(texel(recorded, 3, 0, D3DX_SF_R5G6B5), 0xFFFFFFFFu);
    t.texture->Release();
}

TEST(D3DXTexture, EachLevelIsTheWholePictureResampled) {
    // 4 x 4, left half black, right half a colour: level 0 is a copy, level
    // 1 keeps the halves, level 2 is their mean.
    RecordingDevice device;
    std::vector<uint32_t> picture(16);
    for (int i = 0; i < 16; ++i) picture[i] = (i % 4) < 2 ? 0x00000000 : 0x00FF8040;
    Created t = create(device, 4, 4, D3DX_SF_R8G8B8);
    for (uint32_t level = 0; level < 3; ++level) ASSERT_EQ(load(device, t.texture, level, picture, 4, 4), D3D_OK);
    auto* recorded = static_cast<RecordingTexture*>(t.texture);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texel(recorded, 0, i, D3DX_SF_R8G8B8), 0xFF000000u | picture[i]) << i;
    EXPECT_EQ(texel(recorded, 1, 0, D3DX_SF_R8G8B8), 0xFF000000u);
    EXPECT_EQ(texel(recorded, 1, 3, D3DX_SF_R8G8B8), 0xFFFF8040u);
    // Each channel is half of the coloured side, rounded up: 255 / 2 = 127.5 gives 0x80, 0x80
    // gives 0x40 and 0x40 gives 0x20.
    EXPECT_EQ(texel(recorded, 2, 0, D3DX_SF_R8G8B8), 0xFF804020u);

    // A 2 x 1 picture enlarged into a 4 x 4 level ramps between the two.
    std::vector<uint32_t> pair = {0x00000000, 0x00FCFCFC};
    ASSERT_EQ(load(device, t.texture, 0, pair, 2, 1), D3D_OK);
    EXPECT_EQ(texel(recorded, 0, 0, D3DX_SF_R8G8B8), 0xFF000000u);
    // Sampling goes by texel centres: (x + 0.5) * 2 / 4 - 0.5 puts the four columns at -0.25,
    // 0.25, 0.75 and 1.25 in the source. The outer two clamp to the end pixels; the inner two give
    // 252 * 0.25 = 63 (0x3F) and 252 * 0.75 = 189 (0xBD).
    EXPECT_EQ(texel(recorded, 0, 1, D3DX_SF_R8G8B8), 0xFF3F3F3Fu);
    EXPECT_EQ(texel(recorded, 0, 2, D3DX_SF_R8G8B8), 0xFFBDBDBDu);
    EXPECT_EQ(texel(recorded, 0, 3, D3DX_SF_R8G8B8), 0xFFFCFCFCu);
    t.texture->Release();
}

// Every level of a power-of-two picture is the exact mean of its source
// block, rounded half up, alpha included: checked texel for texel on a
// non-square noise picture, down to the 1 x 1 level.
TEST(D3DXTexture, PowerOfTwoLevelsAreExactBlockMeans) {
    RecordingDevice device;
    const int w = 64, h = 16;
    std::vector<uint32_t> picture(w * h);
    uint32_t seed = 2001;
    // A fixed seed makes the noise the same on each run. The unsigned multiplication wraps modulo
    // 2^32, and all 32 bits are kept, so alpha is noise too.
    for (uint32_t& p : picture) p = (seed = seed * 1664525u + 1013904223u);
    Created t = create(device, w, h, D3DX_SF_A1R5G5B5);
    ASSERT_EQ(t.levels, 7u);
    Created rgb = create(device, w, h, D3DX_SF_R8G8B8);
    auto* recorded = static_cast<RecordingTexture*>(rgb.texture);
    for (uint32_t level = 0; level < 7; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(load(device, rgb.texture, level, picture, w, h, D3DX_SF_A8R8G8B8), D3D_OK);
        ASSERT_EQ(load(device, t.texture, level, picture, w, h, D3DX_SF_A8R8G8B8), D3D_OK);
        // The shorter side reaches 1 first and stays there while the longer one goes on halving.
        // Level 5 is 2 x 1, because 16 >> 5 is 0 and is raised to 1, so its source blocks are 32 x
        // 16.
        const int lw = std::max(1, w >> level), lh = std::max(1, h >> level);
        const int bw = w / lw, bh = h / lh;
        int wrong = 0;
        for (int y = 0; y < lh; ++y) {
            for (int x = 0; x < lw; ++x) {
                uint32_t want = 0xFF000000u;  // R8G8B8 keeps no alpha
                for (int c = 0; c < 3; ++c) {
                    uint32_t sum = 0;
                    for (int j = 0; j < bh; ++j)
                        for (int i = 0; i < bw; ++i)
                            sum += (picture[(y * bh + j) * w + x * bw + i] >> (8 * c)) & 0xFF;
                    // Rounds half up in integers: for n pixels, (2 * sum + n) / (2 * n). With n =
                    // 4 and sum = 6 the mean 1.5 becomes (12 + 4) / 8 = 2.
                    want |= ((2 * sum + bw * bh) / (2 * bw * bh)) << (8 * c);
                }
                uint32_t alpha = 0;
                for (int j = 0; j < bh; ++j)
                    for (int i = 0; i < bw; ++i) alpha += picture[(y * bh + j) * w + x * bw + i] >> 24;
                // The alpha mean is rounded first and compared with 128 afterwards, and the order
                // shows at the boundary: four alphas adding up to 510 average 127.5, which rounds
                // to 128 and sets the bit.
                const bool opaqueBit = (2 * alpha + bw * bh) / (2 * bw * bh) >= 128;
                if (texel(recorded, level, y * lw + x, D3DX_SF_R8G8B8) != want) ++wrong;
                const uint32_t withBit = texel(static_cast<RecordingTexture*>(t.texture), level,
                                               y * lw + x, D3DX_SF_A1R5G5B5);
                // The single alpha bit unpacks to 0xFF or 0x00, so the top byte tells its state.
                // Colour is compared on the R8G8B8 texture alone, where no bits are lost.
                if ((withBit >> 24 == 0xFF) != opaqueBit) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    t.texture->Release();
    rgb.texture->Release();
}

TEST(D3DXTexture, PackingKeepsChannelsAndTheAlphaBit) {
    RecordingDevice device;
    struct Case {
        uint32_t format, srcFormat, source, stored;
    };
    // Channels are rounded to the nearest step and widened by repeating their top bits. In
    // 0x00C86432, red 200 * 31 / 255 = 24.3 gives 24, which reads back as 198 (0xC6); a plain
    // shift would give 25 and read back as 0xCE. Green 100 becomes 25 of 63 and reads back as
    // 0x65.
    const Case cases[] = {
        {D3DX_SF_R8G8B8, D3DX_SF_X8R8G8B8, 0x00102030, 0xFF102030},
        {D3DX_SF_R5G6B5, D3DX_SF_X8R8G8B8, 0x00FF0000, 0xFFFF0000},
        {D3DX_SF_R5G6B5, D3DX_SF_X8R8G8B8, 0x0000FF00, 0xFF00FF00},
        {D3DX_SF_R5G6B5, D3DX_SF_X8R8G8B8, 0x00C86432, 0xFFC66531},
        {D3DX_SF_A1R5G5B5, D3DX_SF_A8R8G8B8, 0xFF0000FF, 0xFF0000FF},
        {D3DX_SF_A1R5G5B5, D3DX_SF_A8R8G8B8, 0x000000FF, 0x000000FF},
        {D3DX_SF_A1R5G5B5, D3DX_SF_X8R8G8B8, 0x000000FF, 0xFF0000FF},  // X8: opaque
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Created t = create(device, 1, 1, c.format);
        ASSERT_EQ(load(device, t.texture, 0, {c.source}, 1, 1, c.srcFormat), D3D_OK);
        EXPECT_EQ(texel(static_cast<RecordingTexture*>(t.texture), 0, 0, c.format), c.stored);
        t.texture->Release();
    }
}

// The load calls each spoil one argument of an otherwise valid call, so a failure can be put down
// to that argument. A failed HRESULT is negative, hence the comparison with 0.
TEST(D3DXTexture, BadArgumentsFailWithoutATexture) {
    RecordingDevice device;
    Created t = create(device, 4, 4, D3DX_SF_R8G8B8);
    const std::vector<uint32_t> pixels(16);
    const RECT rect{0, 0, 4, 4}, empty{0, 0, 0, 4};
    EXPECT_LT(D3DXLoadTextureFromMemory(&device, nullptr, 0, pixels.data(), nullptr, D3DX_SF_X8R8G8B8, D3DX_DEFAULT, &rect, D3DX_FT_LINEAR), 0);
    EXPECT_LT(D3DXLoadTextureFromMemory(&device, t.texture, 0, nullptr, nullptr, D3DX_SF_X8R8G8B8, D3DX_DEFAULT, &rect, D3DX_FT_LINEAR), 0);
    EXPECT_LT(D3DXLoadTextureFromMemory(&device, t.texture, 0, pixels.data(), nullptr, D3DX_SF_R5G6B5, D3DX_DEFAULT, &rect, D3DX_FT_LINEAR), 0);
    EXPECT_LT(D3DXLoadTextureFromMemory(&device, t.texture, 0, pixels.data(), nullptr, D3DX_SF_X8R8G8B8, D3DX_DEFAULT, &empty, D3DX_FT_LINEAR), 0);
    // Four pixels of four bytes need 16 bytes a row, and the pitch given is 8.
    EXPECT_LT(D3DXLoadTextureFromMemory(&device, t.texture, 0, pixels.data(), nullptr, D3DX_SF_X8R8G8B8, 8, &rect, D3DX_FT_LINEAR), 0);  // pitch too small
    t.texture->Release();

    // Starts as a non-null marker so that the checks below can tell a pointer cleared by the
    // failing call from one left alone.
    IDirectDrawSurface7* texture = reinterpret_cast<IDirectDrawSurface7*>(1);
    uint32_t flags = 0, w = 4, h = 4, format = D3DX_SF_X8R8G8B8, levels = 0;
    // X8R8G8B8 is accepted as a source format for loading but refused as the format of a texture.
    EXPECT_LT(D3DXCreateTexture(&device, &flags, &w, &h, &format, nullptr, &texture, &levels), 0);
    EXPECT_EQ(texture, nullptr);
    // With a valid format again, the next failure can come from the device alone.
    format = D3DX_SF_R8G8B8;
    device.failCreateTexture = true;
    EXPECT_LT(D3DXCreateTexture(&device, &flags, &w, &h, &format, nullptr, &texture, &levels), 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_LT(D3DXCreateTexture(nullptr, &flags, &w, &h, &format, nullptr, &texture, &levels), 0);
}

TEST(RecordingDevice, ReleasedTexturesAreUnboundAndOutliveNothing) {
    IDirectDrawSurface7* survivor = nullptr;
    {
        RecordingDevice device;
        Created a = create(device, 2, 2, D3DX_SF_R8G8B8);
        Created b = create(device, 2, 2, D3DX_SF_R8G8B8);
        device.SetTexture(0, a.texture);
        device.SetTexture(1, a.texture);
        // Binding does not keep a texture alive: this one release clears both stages that pointed
        // at it.
        a.texture->Release();
        EXPECT_EQ(device.texture(0), nullptr);
        EXPECT_EQ(device.texture(1), nullptr);
        // Carries the second texture out of the block, whose end destroys the device first.
        survivor = b.texture;
    }
    // The device is gone; the texture it made can still be released.
    EXPECT_EQ(survivor->Release(), 0u);
}

}  // namespace
}  // namespace orv
