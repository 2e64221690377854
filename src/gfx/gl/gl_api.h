// The one way into OpenGL for the GL back end and its tests: every GL unit
// includes this header, never <GL/gl.h> or <GL/glext.h> itself.
//  * Linux: the system's GL library exports every core function, so the
//    prototypes are declared and loadGlFunctions() has nothing to load.
//  * Web (emscripten): OpenGL ES 3.0 as WebGL 2, see below.
//  * Windows: opengl32.dll exports only OpenGL 1.1. Each later function the
//    back end calls is a pointer of the same name in one table, filled from
//    the current context by loadGlFunctions(), so call sites stay plain GL
//    calls. <windows.h> is kept out: its macros clash with the engine's
//    Direct3D-style names, so the two macros <GL/gl.h> wants from it are
//    given here. A function missing from the table is a link error of the
//    Windows build.
// It creates no context and checks no GL errors.
#pragma once

#if defined(_WIN32)

#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// Every function past OpenGL 1.1 that GL code may call.
#define ORV_GL_LOADED_FUNCTIONS(X)                                             \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                 \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                   \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                             \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                           \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                     \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                             \
    X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                 \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                             \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                       \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)               \
    X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                               \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                 \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                 \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                   \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                       \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                 \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                     \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                   \
    X(PFNGLDELETESYNCPROC, glDeleteSync)                                       \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                       \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                                   \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)           \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)             \
    X(PFNGLFENCESYNCPROC, glFenceSync)                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                   \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                       \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                               \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                             \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                           \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                     \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                   \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                           \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                     \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                     \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                               \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                         \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                   \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                         \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                       \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                         \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                         \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                       \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                         \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                       \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                           \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                     \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

#define ORV_GL_DECLARE_FUNCTION(type, name) extern type name;
ORV_GL_LOADED_FUNCTIONS(ORV_GL_DECLARE_FUNCTION)
#undef ORV_GL_DECLARE_FUNCTION

#elif defined(__EMSCRIPTEN__)

// In a browser: WebGL 2, which is OpenGL ES 3.0; the runtime binds every
// function. The few lines of the back end that differ from desktop GL (no
// BGRA, no buffer mapping, no base-vertex draws, the shading language's
// version) test ORV_GL_ES.
#include <GLES3/gl3.h>
#define ORV_GL_ES 1
// WebGL 2 reads a buffer back by copying it out (getBufferSubData), which
// OpenGL ES 3.0's header does not declare; the runtime provides it.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);

#else

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#endif

namespace orv::gl {

// Makes every GL function callable for the context current on this thread;
// call it once a context is current, before any GL call past OpenGL 1.1.
// False (after naming the missing function on stderr) when the context lacks
// one; GL must not be used then.
[[nodiscard]] bool loadGlFunctions();

}  // namespace orv::gl
