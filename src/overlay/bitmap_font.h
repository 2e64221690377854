// The bitmap font all on-screen text is drawn with. It is built once from a
// palettised picture that is a vertical strip of square cells (cell i holds
// the character with code 33 + i): the inked rectangle of every cell is
// packed into 256 x 256 texture pages and described by one Glyph. The font
// owns its pages and glyph table, not the motion it draws with.
//
// The running demo has one process-wide font, made by createBitmapFont with
// its two motions and freed by freeBitmapFont. Drawing (drawText) is in
// bitmap_font_draw.cpp. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/picture_space.h"
#include "gfx/device.h"

namespace orv {

class TextMotion;
class CreditsMotion;
class GreetingsMotion;

struct Glyph {
    int page = 0;
    float uLeft = 0, vTop = 0;       // top-left texture coordinate in the page
    float uRight = 0, vBottom = 0;   // bottom-right texture coordinate
    float offsetX = 0;               // quad offset from the pen, in text sizes (always 0)
    float advance = 0;               // pen advance after the glyph, in text sizes
    float offsetY = 0;               // quad offset from the line top, in text sizes
    float width = 0;                 // quad size, in text sizes
    float height = 0;
};

constexpr int kFontPageSize = 256;
constexpr int kFirstGlyphCode = 33;

class BitmapFont {
public:
    BitmapFont() = default;
    // Releases every page texture that exists.
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Whole pixels; quads are drawn only where they overlap the rectangle and
    // cut at its edges.
    void setClipRect(int left, int top, int right, int bottom);
    // The motion drawText applies (not owned), or null for none.
    void setMotion(TextMotion* newMotion) { motion = newMotion; }
    // The demo time handed to the motion's begin on each drawText.
    void setTime(int32_t currentTime) { time = currentTime; }

    // Draws a zero-terminated 8-bit string, one textured screen quad
    // (format 0x1C4, triangle strip) per visible character, with the top-left
    // of the first line at (x, y) and cells of size pixels. Space advances
    // half a size, line feed returns to x one size lower; other characters
    // without a glyph draw and advance nothing. Sets no render state; leaves
    // the last drawn glyph's page texture on stage 0. Allocates nothing.
    void drawText(float x, float y, float size, const char* text);

    IDirect3DDevice7* device = nullptr;
    int pageCount = 0;
    std::unique_ptr<IDirectDrawSurface7*[]> pages;  // an entry is null when its texture failed
    int glyphCount = 0;
    std::unique_ptr<Glyph[]> glyphs;                // entry i is the character 33 + i
    TextMotion* motion = nullptr;
    int clipLeft = 0, clipRight = kFrameWidth, clipTop = 0, clipBottom = kFrameHeight;
    int32_t time = 0;
};

// Builds a font from width x height palette indices (row-major, top row
// first) and a 768-byte red, green, blue palette, uploading its pages to the
// device. Glyph count is height / width; a cell without ink gets an empty
// glyph (no size, no advance). A picture with no pixels, no palette, a width
// below 1 or above 255 (a glyph would not fit a page row) gives a font with
// no glyphs and no pages. A page whose texture cannot be made or filled
// stays null. ClipRect (0, 0)-(640, 480), no motion. The caller owns the
// result; never null.
[[nodiscard]] std::unique_ptr<BitmapFont> buildBitmapFont(IDirect3DDevice7* device,
                                                          const uint8_t* pixels,
                                                          const uint8_t* palette, int32_t width,
                                                          int32_t height);

// Start-up: builds the font from the PCX picture `name` in the process-wide
// storage (an unreadable picture gives a font without glyphs), sets its
// ClipRect to (0, 0)-(639, 479), creates one CreditsMotion and one
// GreetingsMotion and makes the GreetingsMotion the font's motion. The font
// and motions become the process-wide ones (any earlier ones are freed
// first) and stay owned there; the pointer is valid until freeBitmapFont.
BitmapFont* createBitmapFont(IDirect3DDevice7* device, const char* name);
// Shutdown: frees the CreditsMotion, then the GreetingsMotion, then the
// font. Only the process-wide font is freed; null or any other pointer does
// nothing.
void freeBitmapFont(BitmapFont* font);

// The process-wide font and its two motions, or null when there is none.
BitmapFont* processFont();
CreditsMotion* processCreditsMotion();
GreetingsMotion* processGreetingsMotion();

}  // namespace orv
