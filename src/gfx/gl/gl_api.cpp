// Filling the GL function table (Windows); elsewhere the system's GL library
// has already bound every function.
#include "gfx/gl/gl_api.h"

#include <SDL.h>

#include <cstdio>

#if defined(_WIN32)
#define ORV_GL_DEFINE_FUNCTION(type, name) type name = nullptr;
ORV_GL_LOADED_FUNCTIONS(ORV_GL_DEFINE_FUNCTION)
#undef ORV_GL_DEFINE_FUNCTION
#endif

namespace orv::gl {

bool loadGlFunctions() {
#if defined(_WIN32)
    bool complete = true;
#define ORV_GL_LOAD_FUNCTION(type, name)                                         \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                 \
    if (!name) {                                                                 \
        std::fprintf(stderr, "OpenGL function %s missing\n", #name);             \
        complete = false;                                                        \
    }
    ORV_GL_LOADED_FUNCTIONS(ORV_GL_LOAD_FUNCTION)
#undef ORV_GL_LOAD_FUNCTION
    return complete;
#else
    return true;
#endif
}

}  // namespace orv::gl
