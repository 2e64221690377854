// The GLSL programs that stand in for the Direct3D 7 fixed-function
// pipeline: one vertex-format variant each (scene vertex 0x212 with
// lighting, lit vertex 0x1E2, screen vertex 0x1C4) sharing one fragment
// stage for the two texture stages, plus the debug-text program.
#pragma once

#include "gfx/gl/gl_api.h"

namespace orv::gl {

// Attribute locations shared by all variants.
enum AttributeLocation : unsigned {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrColour = 2,
    kAttrUv0 = 3,
    kAttrUv1 = 4,
};

// The lines every shader starts with: the GLSL version of the context, and
// on OpenGL ES (WebGL 2) full precision, which desktop GLSL has anyway, and
// ORV_GL_ES for the few lines that differ.
#if defined(ORV_GL_ES)
inline constexpr const char* kShaderPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
    "#define ORV_GL_ES 1\n";
#else
inline constexpr const char* kShaderPreamble = "#version 330 core\n";
#endif

// Vertex shader source for a variant: "#define" lines picked by the caller
// are placed after the version line.
extern const char* const kDeviceVertexShader;
extern const char* const kDeviceFragmentShader;
extern const char* const kTextVertexShader;
extern const char* const kTextFragmentShader;

}  // namespace orv::gl
