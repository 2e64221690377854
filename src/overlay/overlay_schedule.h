// The screen overlay schedule: 28 fixed frame windows, each fading one
// full-screen picture (logos, white and black fades, noise, film grain) from
// one alpha to another, and the drawing of the one row due in a frame. The
// schedule is walked by a cursor that only moves forward, so each call is
// amortised constant time and a row once passed is never drawn again. It
// knows nothing of scenes or of the other effects.
#pragma once

#include <cstdint>

#include "gfx/d3d_types.h"

namespace orv {

class IDirect3DDevice7;
class IDirectDrawSurface7;

constexpr int32_t OverlayJitter = 1;  // texture shifted diagonally by a random amount each frame
constexpr int32_t OverlayScroll = 2;  // texture slides sideways, one width every 640 ms

struct OverlayRow {
    int32_t firstFrame;  // first demo frame on which the row is drawn
    int32_t lastFrame;   // last demo frame on which the row is drawn
    int32_t alphaFrom;   // alpha at the start of firstFrame
    int32_t alphaTo;     // alpha the ramp approaches at the end of lastFrame
    int32_t picture;     // index into the overlay pictures
    int32_t flags;       // OverlayJitter | OverlayScroll; only the low byte counts
};

constexpr int32_t kOverlayRowCount = 28;
constexpr int32_t kOverlayPictureCount = 6;

// Ordered by lastFrame: the cursor walk relies on it.
extern const OverlayRow kOverlaySchedule[kOverlayRowCount];

// The noise source for jittered overlays: the classic C library linear
// congruential generator (values 0..32767), deterministic from its seed.
struct OverlayNoise {
    uint32_t seed = 1;
    int32_t next();
};

// Moves *cursor past every row that ended before frame and returns the row
// due at frame, or null when that row is still ahead or the schedule is done
// (*cursor == kOverlayRowCount). A null cursor gives null.
[[nodiscard]] const OverlayRow* dueOverlayRow(int32_t* cursor, int32_t frame);

// The row's alpha at currentTime (ms), truncated toward zero and held to
// 0..255 for times outside the row's window.
[[nodiscard]] int32_t overlayAlpha(const OverlayRow& row, int32_t currentTime);

// The four screen vertices (triangle-strip order) covering the 640 x 480
// frame for the row at currentTime; jitter (0..1) is added to every u and v
// when the row jitters, the scroll offset to every u when it scrolls.
void buildOverlayQuad(D3DTLVERTEX out[4], const OverlayRow& row, int32_t currentTime,
                      float jitter);

// Draws the row due at frame, if any: the picture (pictures[row.picture],
// may be null) with lighting and depth test off and blending source alpha /
// inverse source alpha, then lighting and depth test back on and stage 0
// unbound. Expects alpha blending on. Draws nothing for a null device,
// pictures or cursor. Main thread; no allocation.
void drawScreenOverlay(IDirect3DDevice7* device, IDirectDrawSurface7* const* pictures,
                       int32_t* cursor, OverlayNoise& noise, int32_t currentTime, int32_t frame);

}  // namespace orv
