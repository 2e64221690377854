// orvfontatlas: writes the debug text's glyph atlas, made with FreeType from
// a font file, as a C++ source that defines loadDebugFontAtlas() with the
// atlas compiled in, for a build that has no font rasteriser (the web
// build). Exit status 0, or 1 with a message when the font cannot be read or
// the output cannot be written (nothing is left behind then).
//
//   orvfontatlas FONT.ttf OUT.cpp
#include <cstdio>
#include <string>

#include "gfx/gl/debug_font_atlas.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvfontatlas FONT.ttf OUT.cpp\n");
        return 1;
    }
    orv::gl::DebugFontAtlas atlas;
    if (!orv::gl::loadDebugFontAtlas(argv[1], atlas)) {
        std::fprintf(stderr, "orvfontatlas: cannot read the font %s\n", argv[1]);
        return 1;
    }
    std::string text =
        "// Made by orvfontatlas: the debug text's glyph atlas, compiled in for a\n"
        "// build without a font rasteriser. The font path is not used.\n"
        "#include \"gfx/gl/debug_font_atlas.h\"\n\n"
        "namespace orv::gl {\n\nnamespace {\nconstexpr unsigned char kPixels[] = {";
    for (size_t i = 0; i < atlas.pixels.size(); ++i) {
        text += (i % 24 == 0) ? "\n    " : " ";
        text += std::to_string(atlas.pixels[i]) + ",";
    }
    text += "\n};\n}  // namespace\n\n"
            "bool loadDebugFontAtlas(const char*, DebugFontAtlas& out) {\n";
    text += "    out.cellWidth = " + std::to_string(atlas.cellWidth) + ";\n";
    text += "    out.cellHeight = " + std::to_string(atlas.cellHeight) + ";\n";
    text += "    out.ascent = " + std::to_string(atlas.ascent) + ";\n";
    text += "    out.pixels.assign(kPixels, kPixels + sizeof kPixels);\n"
            "    return true;\n}\n\n}  // namespace orv::gl\n";

    // Written beside the target and renamed, so a failed run leaves no
    // half-written source for the next build to compile.
    const std::string partial = std::string(argv[2]) + ".partial";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(partial.c_str(), argv[2]) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "orvfontatlas: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
