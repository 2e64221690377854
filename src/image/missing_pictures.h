// The "Picture not found:" report of the picture readers. A damaged scene
// can name thousands of textures the storage does not hold, and on a
// desktop each box is a modal dialog: the first kShownMissingPictures are
// shown as boxes (through platform(), the name as text with control bytes
// escaped), the rest are only counted until the loader ends the report.
// It reads no pictures itself. Main thread only.
#pragma once

namespace orv {

constexpr int kShownMissingPictures = 5;

// A picture the storage does not hold: a box while fewer than
// kShownMissingPictures have been shown since the report began, else one
// more in the count. A null name is ignored.
void reportMissingPicture(const char* name);

// Ends the report: when pictures were held back, prints one line on stderr
// with their number; then the next report starts afresh. Returns how many
// were held back.
int endMissingPictureReport();

// Starts afresh without printing (for a new run in the same process).
void resetMissingPictureReport();

}  // namespace orv
