/*
 * Two counters carry one report across calls: gShown climbs to the limit first, only then does
 * gHeldBack grow, and ending or resetting the report zeroes both.
 */
#include "image/missing_pictures.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/printable_text.h"

namespace orv {

namespace {

int gShown = 0;
int gHeldBack = 0;

}  // namespace

void reportMissingPicture(const char* name) {
    if (!name) return;
    if (gShown >= kShownMissingPictures) {
        ++gHeldBack;
        return;
    }
    // Counted even when platform() gives null and no box appears.
    ++gShown;
    const std::string text = printableText(name);
    if (Platform* p = platform()) (void)p->messageBox(nullptr, text.c_str(), "Picture not found:", MB_OK);
}

int endMissingPictureReport() {
    // Copied first, because the reset below zeroes gHeldBack before the return.
    const int heldBack = gHeldBack;
    if (heldBack > 0)
        std::fprintf(stderr, "orvantika: %d more picture%s not found (not shown)\n", heldBack,
                     heldBack == 1 ? "" : "s");
    resetMissingPictureReport();
    return heldBack;
}

void resetMissingPictureReport() {
    gShown = 0;
    gHeldBack = 0;
}

}  // namespace orv
