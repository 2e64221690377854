// The letterbox / pillarbox rectangle for presenting the frame.
#include "gfx/present_rect.h"

#include <cstdint>

namespace orv {

PresentRect presentRect(int drawableWidth, int drawableHeight, int pictureWidth,
                        int pictureHeight) {
    if (drawableWidth <= 0 || drawableHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return PresentRect{0, 0, 0, 0};
    // 64-bit products cannot overflow here. For 640 x 480 on 1920 x 1080, full width needs height
    // 1440, which is too tall, so height 1080 gives width 1440 and x = 240.
    int64_t w = drawableWidth;
    int64_t h = w * pictureHeight / pictureWidth;
    if (h > drawableHeight) {
        h = drawableHeight;
        w = h * pictureWidth / pictureHeight;
    }
    return PresentRect{static_cast<int>((drawableWidth - w) / 2),
                       static_cast<int>((drawableHeight - h) / 2), static_cast<int>(w),
                       static_cast<int>(h)};
}

}  // namespace orv
