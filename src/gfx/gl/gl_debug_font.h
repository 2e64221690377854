// The context's debug-text font: the glyph atlas of DejaVu Sans Mono
// (debug_font_atlas.h) as a one-channel texture, drawn as screen quads from
// a preallocated buffer. Not the demo's bitmap font.
#pragma once

#include <cstdint>

#include "gfx/gl/gl_api.h"

namespace orv::gl {

class DebugFont {
public:
    ~DebugFont();
    // Loads the glyph atlas and makes the GL objects; false when the font
    // file or GL fails (debug text then reports failure, nothing else changes).
    [[nodiscard]] bool create(const char* fontPath, uint32_t targetWidth, uint32_t targetHeight);
    // Draws text with its top left corner at pixel (x, y) of the target in
    // colour 0xRRGGBB. Changes GL state (program, blending, depth, culling,
    // texture unit 0, vertex array); the caller re-syncs its cache. Lines
    // are cut at kMaxCharacters. False when not created.
    bool draw(float x, float y, uint32_t colour, const char* text);

    static constexpr int kMaxCharacters = 256;

private:
    GLuint program_ = 0, atlas_ = 0, vertexArray_ = 0, buffer_ = 0;
    GLint colourLocation_ = -1;
    int cellWidth_ = 0, cellHeight_ = 0, ascent_ = 0;
    uint32_t targetWidth_ = 0, targetHeight_ = 0;
    float vertices_[kMaxCharacters * 6 * 4]{};
};

}  // namespace orv::gl
