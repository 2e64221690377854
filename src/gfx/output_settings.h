// How large the picture is drawn. The engine draws in a fixed 640 x 480
// space; the back end draws that into a target of its own size (scaled, so
// no drawing step changes), multisampled, and presents it with black bars.
// The program sets these once before the renderer is created; back ends
// read them when they make their context and whenever the drawable changes
// size. Main thread only. It does not present or allocate anything itself.
#pragma once

#include <cstdint>

namespace orv {

struct OutputSettings {
    // The target in pixels. 0 x 0: the back end follows the drawable (the
    // largest 4:3 rectangle on it), except on a software rasteriser, which
    // draws 640 x 480 (it cannot hold 25 frames a second much larger).
    uint32_t width = 0, height = 0;
    // Follow the drawable on a software rasteriser too (--size=native).
    bool nativeOnSoftware = false;
    // Samples per pixel: -1 lets the back end choose (4 where offered, none
    // on a software rasteriser); 0 or 1 means none.
    int32_t samples = -1;
    // Present in step with the display (adaptive where the driver has it).
    bool vsync = true;
};

const OutputSettings& outputSettings();
void setOutputSettings(const OutputSettings& settings);

// What a back end draws at, given the settings and what it knows.
struct TargetChoice {
    uint32_t width, height;
    int32_t samples;  // 0: single-sampled
};

// The target for a drawable of drawableWidth x drawableHeight pixels on a
// renderer that is (or is not) a software rasteriser and offers up to
// maxSamples samples and targets up to maxSize pixels a side. A fixed size
// in the settings wins (cut down to maxSize keeping 4:3); samples are
// rounded down to what is offered. Never smaller than 1 x 1.
TargetChoice chooseTarget(const OutputSettings& settings, int drawableWidth, int drawableHeight,
                          bool softwareRasteriser, int32_t maxSamples, uint32_t maxSize);

// True for a size a user may ask for: 4:3 (width x 3 == height x 4), from
// 160 x 120 to 4096 x 3072, with an even width and height as every video
// encoder takes (the width a multiple of 8).
bool validOutputSize(uint32_t width, uint32_t height);

// "WxH" (e.g. "1280x960") -> width and height; "native" -> 0 x 0 (follow
// the drawable); false for anything else or a size validOutputSize refuses.
bool parseOutputSize(const char* text, uint32_t* width, uint32_t* height);

}  // namespace orv
