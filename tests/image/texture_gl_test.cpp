// A JPEG texture on the OpenGL back end (headless, llvmpipe): drawn texel
// for texel at level 0 and at level 3, the frame read back matches the
// decoded picture and a CPU linear resample of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/d3dx.h"
#include "gfx/texture_format.h"
#include "gl_test_fixture.h"
#include "image/image_fixtures.h"
#include "image/jpeg_reader.h"
#include "image/texture_loader.h"
#include "platform/fake_platform.h"

namespace orv {
namespace {

// The graphics tests' GL window and context, plus the fake platform the
// picture reader's message boxes go to.
class GlTexture : public test::GlTest {
protected:
    void SetUp() override {
        setPlatform(&platform_);
        test::GlTest::SetUp();
        device_ = device;
        context_ = context;
    }
    void TearDown() override {
        test::GlTest::TearDown();
        setPlatform(nullptr);
    }

    // Draws the whole texture over the size x size pixels at the top left.
    // Pixel centres lie on integer screen coordinates, so the square starts
    // half a pixel up and left: each pixel then samples one texel centre.
    void drawSquare(float size) {
        const float a = -0.5f, b = size - 0.5f;
        const test::ScreenVertex v[4] = {{a, a, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                   {b, a, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                   {a, b, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                   {b, b, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    }

    FakePlatform platform_;
    ID3DXContext* context_ = nullptr;
    IDirect3DDevice7* device_ = nullptr;
};

TEST_F(GlTexture, LevelsZeroAndThreeMatchTheCpuResample) {
    test::MountedArchive archive(
        {{"pattern.jpg", test::encodeJpeg(test::makeStripes(256, 256), false)}});
    Image image;
    readJpeg("pattern.jpg", &image);
    ASSERT_NE(image.pixels, nullptr);
    IDirectDrawSurface7* texture = loadJpegTexture("pattern.jpg", device_, true);
    ASSERT_NE(texture, nullptr);

    device_->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);

    std::vector<uint8_t> frame(640 * 480 * 4);
    for (int level : {0, 3}) {
        SCOPED_TRACE(level);
        const int size = 256 >> level;
        context_->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        drawSquare(float(size));
        ASSERT_EQ(context_->ReadFramePixels(frame.data()), 0);
        const std::vector<uint32_t> expected =
            test::linearResample(image.pixels.get(), 256, 256, size, size);
        int worst = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint8_t* got = &frame[(size_t(y) * 640 + x) * 4];  // R, G, B, A
                const uint32_t want = expected[size_t(y) * size + x];
                worst = std::max({worst, std::abs(got[0] - int((want >> 16) & 0xFF)),
                                  std::abs(got[1] - int((want >> 8) & 0xFF)),
                                  std::abs(got[2] - int(want & 0xFF))});
            }
        }
        EXPECT_LE(worst, 2);
    }
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// A 512 x 512 picture has ten levels and the loader fills the first eight:
// drawn at 4, 2 and 1 pixels (levels 7, 8 and 9 by size) it shows its own
// colour, in both texture formats. 16-bit textures keep the 5-6-5 look
// whatever format the driver stores them in.
TEST_F(GlTexture, MinifiedLargePictureShowsItsColourAtTheLastLevels) {
    test::MountedArchive archive(
        {{"big.jpg", test::encodeJpeg(test::makeSolid(512, 512, 0xC8, 0x64, 0x32), false)}});
    Image image;
    readJpeg("big.jpg", &image);
    ASSERT_NE(image.pixels, nullptr);
    uint32_t source = 0;
    std::memcpy(&source, image.pixels.get() + 4 * (256 * 512 + 256), 4);

    device_->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    for (const bool rgb24 : {true, false}) {
        SCOPED_TRACE(rgb24 ? "R8G8B8" : "R5G6B5");
        const uint32_t format = rgb24 ? D3DX_SF_R8G8B8 : D3DX_SF_R5G6B5;
        uint8_t packed[4] = {};
        packPixels(format, &source, 1, packed);
        const uint32_t want = unpackPixel(format, packed);
        IDirectDrawSurface7* texture = loadJpegTexture("big.jpg", device_, rgb24);
        ASSERT_NE(texture, nullptr);
        device_->SetTexture(0, texture);
        std::vector<uint8_t> frame(640 * 480 * 4);
        for (const int size : {4, 2, 1}) {
            SCOPED_TRACE(size);
            context_->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
            drawSquare(float(size));
            ASSERT_EQ(context_->ReadFramePixels(frame.data()), 0);
            EXPECT_NEAR(frame[0], int((want >> 16) & 0xFF), 2);
            EXPECT_NEAR(frame[1], int((want >> 8) & 0xFF), 2);
            EXPECT_NEAR(frame[2], int(want & 0xFF), 2);
        }
        device_->SetTexture(0, nullptr);
        texture->Release();
    }
}

}  // namespace
}  // namespace orv
