// Debug text: the glyph atlas uploaded once as a one-channel texture, then
// two triangles per character.
#include "gfx/gl/gl_debug_font.h"

#include <cstdio>
#include <vector>

#include "gfx/gl/debug_font_atlas.h"
#include "gfx/gl/gl_api.h"
#include "gfx/gl/gl_errors.h"
#include "gfx/gl/gl_shaders.h"

namespace orv::gl {

namespace {
// Turns a string into textured quads and draws them with one call. create() must run first: it
// loads the atlas, links the program, uploads the texture and sizes the vertex buffer. draw() then
// fills vertices_ on the CPU, copies the used part to that buffer and sets the GL state it needs.
// Creation, drawing and destruction all need the same GL context current.
constexpr int kColumns = kDebugFontColumns, kRows = kDebugFontRows, kFirst = kDebugFontFirst;

// Passes the preamble and the source as two null-terminated strings, which GL joins in that order.
// On failure the shader is deleted and 0 returned, which create() tests for.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    const char* parts[2] = {kShaderPreamble, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

// Each name is tested because create() can stop part way, leaving later objects at 0.
DebugFont::~DebugFont() {
    if (program_) glDeleteProgram(program_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool DebugFont::create(const char* fontPath, uint32_t targetWidth, uint32_t targetHeight) {
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    DebugFontAtlas atlas;
    if (!loadDebugFontAtlas(fontPath, atlas)) {
        std::fprintf(stderr, "debug font unavailable: %s\n", fontPath);
        return false;
    }
    ascent_ = atlas.ascent;
    cellHeight_ = atlas.cellHeight;
    cellWidth_ = atlas.cellWidth;
    const int atlasWidth = cellWidth_ * kColumns, atlasHeight = cellHeight_ * kRows;
    const std::vector<uint8_t>& pixels = atlas.pixels;

    // Paired with the check at the end of create(), so that errors from earlier calls are not
    // blamed on this set-up.
    clearGlErrors();
    const GLuint vs = compile(GL_VERTEX_SHADER, kTextVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kTextFragmentShader);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion here; it goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    glUseProgram(program_);
    // Sampler value 0 means texture unit 0, the unit draw() binds the atlas to.
    glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
    glUniform2f(glGetUniformLocation(program_, "uPixel"), 1.0f / float(targetWidth),
                1.0f / float(targetHeight));
    colourLocation_ = glGetUniformLocation(program_, "uColour");

    glGenTextures(1, &atlas_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices_), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kAttrPosition);
    // One vertex is x, y, u, v: four floats, 16 bytes. The vertex array records this layout and
    // the buffer, so draw() need not set it again.
    glVertexAttribPointer(kAttrPosition, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    glBindVertexArray(0);
    return !glCallFailed();
}

// Lays the text on one line, one cell per byte; a newline does not start a new one. Text with
// nothing visible still returns true.
bool DebugFont::draw(float x, float y, uint32_t colour, const char* text) {
    if (!program_ || !text) return false;
    const float atlasWidth = float(cellWidth_ * kColumns), atlasHeight = float(cellHeight_ * kRows);
    // Whole pixels keep the cells crisp.
    const float left = static_cast<float>(static_cast<int>(x + 0.5f));
    const float top = static_cast<float>(static_cast<int>(y + 0.5f));
    int n = 0;
    float penX = left;
    // n counts quads, not bytes, so skipped characters do not use up the limit.
    for (const char* c = text; *c && n < kMaxCharacters; ++c, penX += float(cellWidth_)) {
        const int code = static_cast<unsigned char>(*c);
        // Space is skipped along with codes outside the atlas, but the loop step still advances
        // the pen, leaving a gap.
        if (code <= kFirst || code >= kFirst + kColumns * kRows) continue;
        // For code 65 the index is 33: column 1, row 2, so u0 = 1/16 and v0 = 2/6.
        const float u0 = float(((code - kFirst) % kColumns) * cellWidth_) / atlasWidth;
        const float v0 = float(((code - kFirst) / kColumns) * cellHeight_) / atlasHeight;
        const float u1 = u0 + float(cellWidth_) / atlasWidth;
        const float v1 = v0 + float(cellHeight_) / atlasHeight;
        const float x0 = penX, x1 = penX + float(cellWidth_);
        const float y0 = top, y1 = top + float(cellHeight_);
        const float quad[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1},
                                  {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
        // Each quad fills 24 floats, so quad 2 starts at vertices_[48].
        for (int k = 0; k < 6; ++k)
            for (int j = 0; j < 4; ++j) vertices_[(n * 6 + k) * 4 + j] = quad[k][j];
        ++n;
    }
    // Leaves before any GL state is touched.
    if (n == 0) return true;
    glUseProgram(program_);
    // 0xFF8000 becomes about (1, 0.5, 0); the top byte is ignored and alpha is fixed at 1.
    glUniform4f(colourLocation_, float((colour >> 16) & 0xFF) / 255.0f,
                float((colour >> 8) & 0xFF) / 255.0f, float(colour & 0xFF) / 255.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // A sampler object left on unit 0 would override the atlas's nearest filtering.
    glBindSampler(0, 0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Fresh storage lets the driver avoid waiting for an earlier draw that still reads the old
    // contents.
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n) * 6 * 4 * sizeof(float),
                    vertices_);
    glDrawArrays(GL_TRIANGLES, 0, n * 6);
    return true;
}

}  // namespace orv::gl
