/*
 * Compares the texts for a set of error codes, two of them unlisted codes that fall back to
 * "Unknown error".
 */
#include <gtest/gtest.h>

#include <string>

#include "sound/sound_library.h"

namespace orv {
namespace {

TEST(FmodErrorText, CodesMapToTheirExactTexts) {
    struct Case {
        int code;
        const char* text;
    };
    // Spacing counts: the double space in code 1 and the trailing space in code 12 belong to the
    // texts.
    const Case cases[] = {
        {0, "No errors"},
        {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
        {3, "Error initializing output device."},
        {9, "File not found"},
        {10, "Unknown file format"},
        {12, "Not enough memory "},
        {19, "Required Mediaplayer codec is not installed"},
        {20, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(fmodErrorText(c.code)), c.text) << "code " << c.code;
}

}  // namespace
}  // namespace orv
