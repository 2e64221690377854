// Contact sheets: frames shrunk to tiles in rows, each labelled with its
// demo frame number in the tile's top-left corner, so a reviewer sees a
// whole run (or chosen moments of it) in one picture. It lays out and
// labels; capturing the frames is the program's job.
#pragma once

#include <vector>

#include "frame_picture.h"

namespace orv::frames {

struct SheetTile {
    int frame;                 // the label
    const RgbPicture* picture; // null or empty: a dark grey tile marked "missing"
};

// Lays the tiles out `columns` to a row, each `tileWidth` wide and as high
// as the first picture's aspect gives (4:3 when none), with a 2-pixel gap.
// Pictures are shrunk with a box filter. An empty list gives an empty sheet.
RgbPicture composeSheet(const std::vector<SheetTile>& tiles, int columns, int tileWidth);

// Draws `text` (digits, '-' and letters of "missing") with its top-left at
// (x, y), `scale` pixels per font dot, white on a dark box.
void drawLabel(RgbPicture& sheet, int x, int y, const char* text, int scale);

}  // namespace orv::frames
