/*
 * Keeps one process-wide copy of the output settings and works out from such settings the size and
 * sample count to draw at. parseOutputSize reads a size from text and passes it through
 * validOutputSize before handing it back. chooseTarget takes everything it needs as arguments and
 * leaves the stored copy alone, so a back end can call it again after each change of the drawable.
 */
#include "gfx/output_settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "base/picture_space.h"
#include "gfx/present_rect.h"

namespace orv {

namespace {

OutputSettings gSettings;

constexpr int32_t kPreferredSamples = 4;

}  // namespace

const OutputSettings& outputSettings() { return gSettings; }

void setOutputSettings(const OutputSettings& settings) { gSettings = settings; }

TargetChoice chooseTarget(const OutputSettings& settings, int drawableWidth, int drawableHeight,
                          bool softwareRasteriser, int32_t maxSamples, uint32_t maxSize) {
    TargetChoice choice{kFrameWidth, kFrameHeight, 0};
    // Both sides must be set; if either is 0 the pair is ignored and the drawable decides.
    if (settings.width > 0 && settings.height > 0) {
        choice.width = settings.width;
        choice.height = settings.height;
    } else if (!softwareRasteriser || settings.nativeOnSoftware) {
        const PresentRect r = presentRect(drawableWidth, drawableHeight, int(kFrameWidth),
                                          int(kFrameHeight));
        if (r.width > 0 && r.height > 0) {
            choice.width = uint32_t(r.width);
            choice.height = uint32_t(r.height);
        }
    }
    // A maxSize of 0 means no limit. With a limit of 2048, 4096 x 3072 is scaled by 0.5 to 2048 x
    // 1536.
    if (maxSize > 0 && (choice.width > maxSize || choice.height > maxSize)) {
        // Keep the shape: scale the longer side down to the limit.
        const double scale = double(maxSize) / double(std::max(choice.width, choice.height));
        choice.width = std::max<uint32_t>(1, uint32_t(choice.width * scale));
        choice.height = std::max<uint32_t>(1, uint32_t(choice.height * scale));
    }
    int32_t samples = settings.samples;
    if (samples < 0) samples = softwareRasteriser ? 0 : kPreferredSamples;
    if (samples > maxSamples) samples = maxSamples;
    // Sample counts come in powers of two.
    int32_t p = 1;
    while (p * 2 <= samples) p *= 2;
    // A request for 6 samples gives p = 4; a request for 1 becomes 0, the value for
    // single-sampled.
    choice.samples = samples <= 1 ? 0 : p;
    return choice;
}

bool validOutputSize(uint32_t width, uint32_t height) {
    // H.264 in 4:2:0 needs an even width and height; at 4:3 that is a width
    // that is a multiple of 8.
    return width >= 160 && width <= 4096 && width % 8 == 0 && uint64_t(width) * 3 == uint64_t(height) * 4;
}

bool parseOutputSize(const char* text, uint32_t* width, uint32_t* height) {
    if (!text) return false;
    if (std::strcmp(text, "native") == 0) {
        *width = *height = 0;
        return true;
    }
    // Digits only: from_chars takes no sign, space or prefix.
    const char* const end = text + std::strlen(text);
    uint32_t w = 0, h = 0;
    const auto [afterWidth, widthError] = std::from_chars(text, end, w);
    if (widthError != std::errc{} || afterWidth == end || (*afterWidth != 'x' && *afterWidth != 'X'))
        return false;
    // The height must run to the end of the text, so "640x480p" fails. The outputs are written
    // only after every check.
    const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, h);
    if (heightError != std::errc{} || afterHeight != end || !validOutputSize(w, h)) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace orv
