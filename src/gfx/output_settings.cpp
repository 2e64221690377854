#include "gfx/output_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/present_rect.h"

namespace orv {

namespace {

OutputSettings gSettings;

constexpr uint32_t kPictureWidth = 640, kPictureHeight = 480;
constexpr int32_t kPreferredSamples = 4;

}  // namespace

const OutputSettings& outputSettings() { return gSettings; }

void setOutputSettings(const OutputSettings& settings) { gSettings = settings; }

TargetChoice chooseTarget(const OutputSettings& settings, int drawableWidth, int drawableHeight,
                          bool softwareRasteriser, int32_t maxSamples, uint32_t maxSize) {
    TargetChoice choice{kPictureWidth, kPictureHeight, 0};
    if (settings.width > 0 && settings.height > 0) {
        choice.width = settings.width;
        choice.height = settings.height;
    } else if (!softwareRasteriser || settings.nativeOnSoftware) {
        const PresentRect r = presentRect(drawableWidth, drawableHeight, int(kPictureWidth),
                                          int(kPictureHeight));
        if (r.width > 0 && r.height > 0) {
            choice.width = uint32_t(r.width);
            choice.height = uint32_t(r.height);
        }
    }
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
    choice.samples = samples <= 1 ? 0 : p;
    return choice;
}

bool validOutputSize(uint32_t width, uint32_t height) {
    return width >= 160 && width <= 4096 && uint64_t(width) * 3 == uint64_t(height) * 4;
}

bool parseOutputSize(const char* text, uint32_t* width, uint32_t* height) {
    if (!text) return false;
    if (std::strcmp(text, "native") == 0) {
        *width = *height = 0;
        return true;
    }
    const char* p = text;
    auto number = [&p](uint32_t* out) {
        if (*p < '0' || *p > '9') return false;
        uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + uint64_t(*p - '0');
            if (value > 100000) return false;
            ++p;
        }
        *out = uint32_t(value);
        return true;
    };
    uint32_t w = 0, h = 0;
    if (!number(&w) || (*p != 'x' && *p != 'X')) return false;
    ++p;
    if (!number(&h) || *p != '\0' || !validOutputSize(w, h)) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace orv
