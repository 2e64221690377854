// Where the 640 x 480 picture goes in a drawable of any size: the largest
// rectangle of the picture's aspect ratio that fits, centred, the rest left
// black. Pure arithmetic, shared by the back ends and their tests.
#pragma once

namespace orv {

struct PresentRect {
    int x, y, width, height;  // in drawable pixels, origin at the top left
};

// Zero-sized for a drawable without area.
PresentRect presentRect(int drawableWidth, int drawableHeight, int pictureWidth,
                        int pictureHeight);

}  // namespace orv
