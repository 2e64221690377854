// The text layer's schedule: greetings slots of 1040 ms from 109600 ms, and
// the credits scroll, one pixel up every 15 ms from a fixed start time, so a
// run started part-way (a start-part seek) shows them where a full run would.
#include "overlay/text_layer.h"

#include <algorithm>
#include <cmath>

#include "overlay/bitmap_font.h"
#include "overlay/greetings_credits.h"
#include "overlay/text_motion.h"

namespace orv {
namespace {

bool g_creditsStarted = false;
int32_t g_creditsStartTime = 0;

}  // namespace

void textLayer(IDirect3DDevice7* device, int32_t currentTime, int32_t currentFrame) {
    BitmapFont* font = processFont();
    if (!font || !device) return;
    // Text is added to the picture, so the black page background leaves the
    // scene as it is.
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    font->setTime(currentTime);

    if (currentFrame >= kGreetingsFirstFrame && currentFrame < kGreetingsEndFrame) {
        const int32_t slot = (currentTime - kGreetingsSlotOrigin) / kGreetingsSlotLength;
        if (slot >= 0 && slot < kGreetingsCount)
            font->drawText(kGreetingsX, kGreetingsY, kTextSize, kGreetings[slot]);
    }
    if (currentFrame >= kCreditsFirstFrame) {
        if (!g_creditsStarted) {
            font->setMotion(processCreditsMotion());
            g_creditsStarted = true;
            g_creditsStartTime = kCreditsStartTime;
        }
        const float y = kCreditsTopAtStart -
                        static_cast<float>(currentTime - g_creditsStartTime) * kCreditsSpeed;
        font->drawText(kCreditsX, y, kTextSize, kCreditsText);
    }
}

void textLayerRows(int32_t currentTime, int32_t currentFrame, int* top, int* bottom) {
    *top = *bottom = 0;
    float first = 0, last = 0;
    if (currentFrame >= kGreetingsFirstFrame && currentFrame < kGreetingsEndFrame) {
        const int32_t slot = (currentTime - kGreetingsSlotOrigin) / kGreetingsSlotLength;
        if (slot < 0 || slot >= kGreetingsCount) return;
        first = kGreetingsY - kGreetingsWobble;
        last = kGreetingsY + kGreetingsRise + kGreetingsWobble + kTextSize + kGreetingsGrowth;
    } else if (currentFrame >= kCreditsFirstFrame) {
        const float y = kCreditsTopAtStart - static_cast<float>(currentTime - kCreditsStartTime) * kCreditsSpeed;
        first = y - kCreditsWave;
        last = y + kCreditsLineCount * kTextSize + kCreditsWave + kCreditsGrowth;
    } else {
        return;
    }
    const auto row = [](float y) {
        return static_cast<int>(std::clamp(y, 0.0f, static_cast<float>(kFrameHeight)));
    };
    *top = row(std::floor(first));
    *bottom = row(std::ceil(last));
}

void resetTextLayer() {
    g_creditsStarted = false;
    g_creditsStartTime = 0;
}

}  // namespace orv
