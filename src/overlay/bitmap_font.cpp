// Font building: ink rectangles of the cells, a shelf packer over 256 x 256
// pages, and the page uploads. The last inked column and row of every cell
// are left out of its glyph: in the strip the bottom row of a cell can carry
// ink of the next character, and this keeps it out.
#include "overlay/bitmap_font.h"

#include <vector>

#include "gfx/d3dx.h"
#include "image/pcx_reader.h"
#include "overlay/text_motion.h"

namespace orv {
namespace {

constexpr int kPageTexels = kFontPageSize * kFontPageSize;
// Mip levels filled from the page image, each resampled from the whole page.
constexpr uint32_t kFilledLevels = 8;

struct InkRect {
    int minX = 0, minY = 0;
    int w = 0, h = 0;  // one less than the inked extent
    bool inked = false;
};

InkRect findInk(const uint8_t* cell, int side, uint8_t key) {
    InkRect r;
    int maxX = 0, maxY = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (cell[y * side + x] == key) continue;
            if (!r.inked) {
                r.minX = maxX = x;
                r.minY = maxY = y;
                r.inked = true;
                continue;
            }
            if (x < r.minX) r.minX = x;
            if (x > maxX) maxX = x;
            if (y > maxY) maxY = y;  // rows are scanned top down, so minY is the first
        }
    }
    if (r.inked) {
        r.w = maxX - r.minX;
        r.h = maxY - r.minY;
    }
    return r;
}

uint32_t paletteColour(const uint8_t* palette, uint8_t index) {
    const uint8_t* p = palette + 3 * index;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

IDirectDrawSurface7* uploadPage(IDirect3DDevice7* device, const uint32_t* image) {
    uint32_t flags = 0;
    uint32_t width = kFontPageSize, height = kFontPageSize;
    uint32_t format = D3DX_SF_A1R5G5B5;
    uint32_t levels = 0;
    IDirectDrawSurface7* texture = nullptr;
    if (FAILED(D3DXCreateTexture(device, &flags, &width, &height, &format, nullptr, &texture,
                                 &levels)) ||
        !texture) {
        return nullptr;
    }
    const RECT whole{0, 0, kFontPageSize, kFontPageSize};
    for (uint32_t level = 0; level < kFilledLevels; ++level) {
        if (FAILED(D3DXLoadTextureFromMemory(device, texture, level, image, nullptr,
                                             D3DX_SF_A8R8G8B8, D3DX_DEFAULT, &whole,
                                             D3DX_FT_LINEAR))) {
            texture->Release();
            return nullptr;
        }
    }
    return texture;
}

struct ProcessFont {
    std::unique_ptr<BitmapFont> font;
    std::unique_ptr<CreditsMotion> credits;
    std::unique_ptr<GreetingsMotion> greetings;
};
ProcessFont g_font;

}  // namespace

BitmapFont::~BitmapFont() {
    for (int i = 0; i < pageCount; ++i)
        if (pages[i]) pages[i]->Release();
}

void BitmapFont::setClipRect(int left, int top, int right, int bottom) {
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
}

std::unique_ptr<BitmapFont> buildBitmapFont(IDirect3DDevice7* device, const uint8_t* pixels,
                                            const uint8_t* palette, int32_t width,
                                            int32_t height) {
    auto font = std::make_unique<BitmapFont>();
    font->device = device;
    // A glyph is at most width - 1 wide and must fit a page row after the
    // one-pixel left margin, so wider pictures cannot be packed.
    if (!pixels || !palette || width < 1 || width > kFontPageSize - 1 || height < width)
        return font;

    const int side = width;
    const int count = height / side;
    const uint8_t key = pixels[0];
    const uint32_t background = paletteColour(palette, key);

    std::vector<InkRect> ink(static_cast<size_t>(count));
    int maxH = 0;
    for (int i = 0; i < count; ++i) {
        ink[i] = findInk(pixels + static_cast<size_t>(i) * side * side, side, key);
        if (ink[i].h > maxH) maxH = ink[i].h;
    }

    font->glyphCount = count;
    font->glyphs = std::make_unique<Glyph[]>(static_cast<size_t>(count));
    std::vector<std::vector<uint32_t>> images;
    images.emplace_back(kPageTexels, background);
    int x = 1, row = 0, page = 0;
    const float texel = 1.0f / kFontPageSize;
    for (int i = 0; i < count; ++i) {
        const InkRect& r = ink[i];
        Glyph& g = font->glyphs[i];
        if (!r.inked) continue;  // no rectangle: an empty glyph that draws and advances nothing
        const int w = r.w, h = r.h;
        g.offsetX = 0;
        g.advance = static_cast<float>(w) / side;
        if (x + w > kFontPageSize - 1) {
            x = 1;
            ++row;
            if ((row + 1) * maxH > kFontPageSize - 2) {
                ++page;
                row = 0;
                images.emplace_back(kPageTexels, background);
            }
        }
        const int top = row * maxH;
        g.page = page;
        g.uLeft = static_cast<float>(x) * texel;
        g.vTop = static_cast<float>(top) * texel;
        g.uRight = static_cast<float>(x + w) * texel;
        g.vBottom = static_cast<float>(top + h) * texel;
        g.width = static_cast<float>(w) / side;
        g.height = static_cast<float>(h) / side;
        g.offsetY = static_cast<float>(r.minY) / side;
        uint32_t* image = images[page].data();
        const uint8_t* cell = pixels + static_cast<size_t>(i) * side * side;
        for (int j = 0; j < h; ++j) {
            for (int c = 0; c < w; ++c) {
                const uint8_t v = cell[(r.minY + j) * side + r.minX + c];
                if (v != key) image[(top + j) * kFontPageSize + x + c] = 0xFF000000u | paletteColour(palette, v);
            }
        }
        x += w + 1;
    }

    font->pageCount = static_cast<int>(images.size());
    font->pages = std::make_unique<IDirectDrawSurface7*[]>(images.size());
    for (size_t p = 0; p < images.size(); ++p) {
        font->pages[p] = uploadPage(device, images[p].data());
        std::vector<uint32_t>().swap(images[p]);  // each page image lives only until uploaded
    }
    return font;
}

BitmapFont* createBitmapFont(IDirect3DDevice7* device, const char* name) {
    freeBitmapFont(g_font.font.get());
    const PcxSize size = readPcxSize(name);
    const std::unique_ptr<uint8_t[]> pixels = readPcxPixels(name);
    const std::unique_ptr<uint8_t[]> palette = readPcxPalette(name);
    g_font.font = buildBitmapFont(device, pixels.get(), palette.get(), size.width, size.height);
    g_font.font->setClipRect(0, 0, 639, 479);
    g_font.credits = std::make_unique<CreditsMotion>();
    g_font.greetings = std::make_unique<GreetingsMotion>();
    g_font.font->setMotion(g_font.greetings.get());
    return g_font.font.get();
}

void freeBitmapFont(BitmapFont* font) {
    if (!font || font != g_font.font.get()) return;
    g_font.credits.reset();
    g_font.greetings.reset();
    g_font.font.reset();
}

BitmapFont* processFont() { return g_font.font.get(); }
CreditsMotion* processCreditsMotion() { return g_font.credits.get(); }
GreetingsMotion* processGreetingsMotion() { return g_font.greetings.get(); }

}  // namespace orv
