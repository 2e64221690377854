/*
 * Checks how command text turns into LaunchOptions, first through parseCommandLine, which splits
 * one string at spaces, then through parseArguments, which takes an array of arguments. Bare words
 * that match no rule are ignored, while a bad option starting with -- leaves a message in error,
 * so callers can tell a rejected option from an ignored word.
 */
#include "driver/launch_options.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct Case {
    const char* text;
    bool chooseDevice, fullscreen, debugInfo;
    int startPart;
};

TEST(LaunchOptions, CommandLineTable) {
    // The rows fix how the start part is read. Leading digits count even with text after them, and
    // a later number replaces an earlier one, but a 0 does not, so "5 0" stays 5. A negative
    // number gives 0 and too large a one stops at 2147483647. 16 passes although the timeline's
    // parts end at 15, so the parser does not check the part against the timeline.
    const Case cases[] = {
        {"", false, true, false, 0},
        {"W DEBUG 3", false, false, true, 3},
        {"m", true, true, false, 0},
        {"M w", true, false, false, 0},
        {"0", false, true, false, 0},
        {"-4", false, true, false, 0},
        {"abc", false, true, false, 0},
        {"2 5", false, true, false, 5},
        {"5 0", false, true, false, 5},
        {"3x", false, true, false, 3},
        {"+7", false, true, false, 7},
        {"w\tdebug", false, true, false, 0},   // a tab does not separate
        {"  w   debug  ", false, false, true, 0},  // runs of spaces give no empty tokens
        {"16", false, true, false, 16},
        {"99999999999999", false, true, false, 2147483647},
        {"debugx mm ww", false, true, false, 0},
        {"--capture=out --frames=10-20 w", false, false, false, 0},  // ours match no rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LaunchOptions o = parseCommandLine(c.text);
        EXPECT_EQ(o.chooseDevice, c.chooseDevice);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.debugInfo, c.debugInfo);
        EXPECT_EQ(o.startPart, c.startPart);
    }
}

TEST(LaunchOptions, OurAdditions) {
    LaunchOptions o = parseCommandLine("--capture=shots --frames=100-200 4");
    EXPECT_EQ(o.captureDir, "shots");
    EXPECT_EQ(o.captureFirst, 100);
    EXPECT_EQ(o.captureLast, 200);
    EXPECT_EQ(o.startPart, 4);
    EXPECT_TRUE(o.error.empty());

    EXPECT_TRUE(parseCommandLine("--help").help);
    EXPECT_TRUE(parseCommandLine("w Classic").classic);
    o = parseCommandLine("--size=1280x960 --fps=50");
    EXPECT_EQ(o.outputWidth, 1280u);
    EXPECT_EQ(o.outputHeight, 960u);
    EXPECT_EQ(o.fps, 50);
    EXPECT_FALSE(o.nativeSize);
    EXPECT_TRUE(parseCommandLine("--size=native").nativeSize);
    EXPECT_EQ(parseCommandLine("--msaa=0").samples, 0);
    EXPECT_EQ(parseCommandLine("--msaa=8").samples, 8);
    EXPECT_EQ(parseCommandLine("--msaa=2").samples, 2);
    EXPECT_EQ(parseCommandLine("--msaa=4").samples, 4);
    EXPECT_TRUE(parseCommandLine("w NoSound").noSound);
    EXPECT_FALSE(parseCommandLine("w").noSound);
    // framesGiven tells a range that was asked for from one left at its defaults.
    EXPECT_TRUE(parseCommandLine("--frames=0-9").framesGiven);
    EXPECT_FALSE(parseCommandLine("--bench").framesGiven);
    // -1 marks a sample count that was not given, since 0 is a valid request.
    EXPECT_EQ(parseCommandLine("w").samples, -1);
    EXPECT_TRUE(parseCommandLine("--frame-times").frameTimes);
    EXPECT_EQ(parseCommandLine("w").fps, 25);
    // 164x123 is exactly 4:3 and still refused, so the ratio alone does not make a size valid.
    // Option numbers must be digits to the end, unlike a start part: 5x is an error here, where 3x
    // above gives 3. Of the sample counts tried, only 0, 2, 4 and 8 pass.
    for (const char* bad : {"--size=1920x1080", "--size=", "--size=164x123", "--fps=0", "--fps=1001", "--fps=5x",
                            "--fps=", "--fps=+5", "--msaa=", "--msaa=32", "--msaa=-1", "--msaa=1", "--msaa=3",
                            "--msaa=5", "--msaa=6", "--msaa=7", "--msaa=9", "--msaa=16"})
        EXPECT_FALSE(parseCommandLine(bad).error.empty()) << bad;
    // Words match whole, so a longer word that begins with "classic" does nothing.
    EXPECT_FALSE(parseCommandLine("classical").classic);
    EXPECT_FALSE(parseCommandLine("w").classic);
    EXPECT_FALSE(parseCommandLine("--frames=20-10").error.empty());
    EXPECT_FALSE(parseCommandLine("--frames=x").error.empty());
    EXPECT_FALSE(parseCommandLine("--capture=").error.empty());
    EXPECT_FALSE(parseCommandLine("--bogus").error.empty());
    EXPECT_FALSE(parseCommandLine("--video=").error.empty());
    EXPECT_FALSE(o.virtualClock() && o.bench);

    // Recording a video and benchmarking each turn on the virtual clock; a plain windowed run does
    // not.
    LaunchOptions v = parseCommandLine("w --video=out/demo.mp4 --frames=0-9");
    EXPECT_EQ(v.videoPath, "out/demo.mp4");
    EXPECT_TRUE(v.virtualClock());
    EXPECT_TRUE(v.error.empty());
    LaunchOptions b = parseCommandLine("--bench 3");
    EXPECT_TRUE(b.bench);
    EXPECT_TRUE(b.virtualClock());
    EXPECT_EQ(b.startPart, 3);
    EXPECT_FALSE(parseCommandLine("w").virtualClock());
}

// From the program's arguments: an option starting with "--" is taken as it
// stands, spaces and all; any other argument is command-line text, split
// into tokens at spaces.
TEST(LaunchOptions, ArgumentsKeepOptionsWholeAndSplitTheRest) {
    // The first element is already parsed as text, so the array must not begin with the program's
    // name.
    const char* args[] = {"w debug", "--capture=takes/my shots", "--video=a b.mp4", "3x", "--frames=1-2"};
    const LaunchOptions o = parseArguments(5, args);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_TRUE(o.debugInfo);
    EXPECT_EQ(o.captureDir, "takes/my shots");
    EXPECT_EQ(o.videoPath, "a b.mp4");
    EXPECT_EQ(o.startPart, 3);
    EXPECT_EQ(o.captureFirst, 1);
    EXPECT_EQ(o.captureLast, 2);
    EXPECT_TRUE(o.error.empty()) << o.error;

    const char* tabbed[] = {"w\tdebug", "m --bench"};
    const LaunchOptions t = parseArguments(2, tabbed);
    EXPECT_TRUE(t.fullscreen);  // a tab does not separate
    EXPECT_FALSE(t.debugInfo);
    EXPECT_TRUE(t.chooseDevice);
    EXPECT_TRUE(t.bench);  // an option inside text still counts

    const char* unknown[] = {"--capture=x y", "--bogus option"};
    EXPECT_NE(parseArguments(2, unknown).error.find("--bogus option"), std::string::npos);
    // With a count of 0 the array may be null, and the start part keeps its default.
    EXPECT_EQ(parseArguments(0, nullptr).startPart, 0);
}

}  // namespace
}  // namespace orv
