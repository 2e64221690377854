// The GL back end's one error discipline. GL errors are sticky until read,
// so a check after a call would also blame it for whatever any earlier call
// (ours, a test's, another library's) left behind. Every checked call or
// group of calls is therefore bracketed: clearGlErrors() before it,
// glCallFailed() after. Nothing here reports to the user; callers turn a
// failure into their own result. Requires the GL context current.
#pragma once

#include "gfx/gl/gl_api.h"

namespace orv::gl {

// At most this many queued errors are drained (a lost context can return
// errors for ever).
constexpr int kMaxDrainedGlErrors = 16;

// Drops the errors earlier calls left, so that the next check blames only
// the calls it follows.
inline void clearGlErrors() {
    for (int i = 0; i < kMaxDrainedGlErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// True when the calls since the last clearGlErrors() raised a GL error.
// Drains the queue, so the next check starts clean.
inline bool glCallFailed() {
    bool failed = false;
    for (int i = 0; i < kMaxDrainedGlErrors; ++i) {
        if (glGetError() == GL_NO_ERROR) break;
        failed = true;
    }
    return failed;
}

}  // namespace orv::gl
