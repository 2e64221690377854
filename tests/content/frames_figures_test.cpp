// The picture figures on made-up frames: each figure on a picture whose
// value is known, which frames count, and the glow round a bright core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame_figures.h"
#include "look_goals.h"

namespace orv::frames {
namespace {

struct Picture {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(kFigureWidth) * kFigureHeight * 3, 0);
    Picture& fill(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = &rgb[(size_t(y) * kFigureWidth + x) * 3];
                p[0] = r, p[1] = g, p[2] = b;
            }
        return *this;
    }
    // A disc of luma `value` (grey) round (cx, cy).
    Picture& disc(double cx, double cy, double radius, uint8_t value) {
        for (int y = 0; y < kFigureHeight; ++y)
            for (int x = 0; x < kFigureWidth; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) fill(x, y, x + 1, y + 1, value, value, value);
        return *this;
    }
};

// Frame 1100 lies inside part 1 with no overlay row.
TEST(LookFigures, MeasuresKnownPictures) {
    struct Case {
        const char* what;
        Picture picture;
        double colourfulness, lumaStd, edgeDensity;
        int hueBins;
    };
    const double rowEdges = 2.0 * (kFigureHeight - 2) / ((kFigureWidth - 2) * (kFigureHeight - 2));
    std::vector<Case> cases;
    cases.push_back({"flat grey", Picture().fill(0, 0, 640, 480, 128, 128, 128), 0, 0, 0, 0});
    // rg = 255, yb = 127.5 everywhere: no spread, only the mean counts.
    cases.push_back({"flat red", Picture().fill(0, 0, 640, 480, 255, 0, 0), 0.3 * std::hypot(255.0, 127.5), 0, 0, 1});
    // Left half black, right half white: luma 0 and 255, one edge two
    // pixels wide down the middle.
    cases.push_back({"black and white", Picture().fill(320, 0, 640, 480, 255, 255, 255), 0, 127.5, rowEdges, 0});
    // Red, green, blue and yellow quarters: four hue bins.
    cases.push_back({"four hues",
                     Picture().fill(0, 0, 320, 240, 200, 0, 0).fill(320, 0, 640, 240, 0, 200, 0).fill(0, 240, 320, 480, 0, 0, 200)
                         .fill(320, 240, 640, 480, 200, 200, 0),
                     -1, -1, -1, 4});
    for (const Case& c : cases) {
        LookFigures figures;
        figures.addFrame(1100, c.picture.rgb.data(), 3);
        ASSERT_EQ(figures.frames().size(), 1u) << c.what;
        const FrameLook& f = figures.frames()[0];
        if (c.colourfulness >= 0) {
            EXPECT_NEAR(f.colourfulness, c.colourfulness, 0.01) << c.what;
        }
        if (c.lumaStd >= 0) {
            EXPECT_NEAR(f.lumaStd, c.lumaStd, 0.6) << c.what;
        }
        if (c.edgeDensity >= 0) {
            EXPECT_NEAR(f.edgeDensity, c.edgeDensity, 1e-6) << c.what;
        }
        EXPECT_EQ(figures.parts().at(0).hueBins, c.hueBins) << c.what;
    }
}

TEST(LookFigures, MotionComparesJudgedFramesOfOnePart) {
    LookFigures figures;
    const Picture dark = Picture().fill(0, 0, 640, 480, 20, 20, 20);
    const Picture light = Picture().fill(0, 0, 640, 480, 30, 30, 30);
    figures.addFrame(1100, dark.rgb.data(), 3);
    figures.addFrame(1101, light.rgb.data(), 3);  // +10 everywhere
    figures.addFrame(1103, dark.rgb.data(), 3);   // 1102 missing: not compared
    figures.addFrame(1238, light.rgb.data(), 3);  // under the noise overlay: left out
    figures.addFrame(1240, dark.rgb.data(), 3);   // a new part, also under an overlay row
    figures.addFrame(1300, dark.rgb.data(), 3);
    const auto parts = figures.parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].part, 1);
    EXPECT_EQ(parts[0].framesJudged, 3);
    EXPECT_EQ(parts[0].motionPairs, 1);
    EXPECT_NEAR(parts[0].motion, 10, 0.5);
    EXPECT_EQ(parts[1].part, 2);
    EXPECT_EQ(parts[1].framesJudged, 1);
    EXPECT_EQ(parts[1].motionPairs, 0);
}

TEST(LookFigures, MeasuresTheGlowRoundABrightCore) {
    // A core 12 pixels across inside a glow ring out to 15 pixels from its
    // centre, and a bare core with nothing round it.
    const Picture p = Picture().disc(200, 200, 15, 150).disc(200, 200, 6, 250).disc(450, 300, 6, 250);
    LookFigures figures;
    figures.setGlowFrames({1100});
    figures.addFrame(1100, p.rgb.data(), 3);
    const auto& regions = figures.regions();
    ASSERT_EQ(regions.size(), 2u);
    for (const BrightRegion& r : regions) {
        EXPECT_EQ(r.width, 13);
        const bool glowing = r.x < 300;
        EXPECT_NEAR(r.x, glowing ? 200 : 450, 0.01);
        // Ring area pi (15^2 - 6^2) against the core's pi 6^2: 5.25.
        if (glowing) {
            EXPECT_NEAR(r.glowRatio, 5.25, 0.4);
        } else {
            EXPECT_EQ(r.glowPixels, 0);
        }
    }
}

TEST(LookFigures, ComparesTheTopRowsOfTwoScenes) {
    // Part 0 shows scene 0, part 2 scene 2, part 4 scene 3.
    LookFigures figures;
    const Picture blueTop = Picture().fill(0, 0, 640, 200, 40, 60, 200).fill(0, 200, 640, 480, 90, 90, 90);
    const Picture halfBlue = Picture().fill(0, 0, 320, 200, 40, 60, 200).fill(320, 0, 640, 480, 200, 120, 40);
    figures.addFrame(100, blueTop.rgb.data(), 3);
    figures.addFrame(1400, blueTop.rgb.data(), 3);
    figures.addFrame(2100, halfBlue.rgb.data(), 3);
    EXPECT_NEAR(figures.setOverlap(0, 2), 1.0, 1e-9);
    EXPECT_NEAR(figures.setOverlap(0, 3), 0.5, 1e-9);
    EXPECT_EQ(figures.setOverlap(0, 5), -1);  // scene 5 not seen
}

TEST(LookGoals, ReadsTheThreeFormsAndRefusesTheRest) {
    LookGoal g;
    ASSERT_TRUE(parseLookGoal("part:3:motion>=6", &g));
    EXPECT_EQ(g.kind, LookGoal::Kind::PartFigure);
    EXPECT_EQ(g.part, 3);
    EXPECT_EQ(g.figure, LookGoal::Figure::Motion);
    EXPECT_EQ(g.value, 6);
    ASSERT_TRUE(parseLookGoal("lamps:1480:2:12:4", &g));
    EXPECT_EQ(g.kind, LookGoal::Kind::Lamps);
    EXPECT_EQ(g.frame, 1480);
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.width, 12);
    EXPECT_EQ(g.ratio, 4);
    ASSERT_TRUE(parseLookGoal("sets:car.sol:holo.sol<=0.3", &g));
    EXPECT_EQ(g.kind, LookGoal::Kind::SetOverlap);
    EXPECT_EQ(g.sceneA, 3);
    EXPECT_EQ(g.sceneB, 9);
    EXPECT_NEAR(g.value, 0.3, 1e-12);
    for (const char* bad : {"", "part", "part:3:motion", "part:3:motion<=6", "part:16:motion>=6", "part:-1:edges>=1",
                            "part:3:sparkle>=1", "part:3:motion>=", "part:3:motion>=6x", "lamps:1480:0:12:4",
                            "lamps:4910:1:12:4", "lamps:1480:2:12", "sets:car.sol:car.sol<=0.3", "sets:car:holo.sol<=0.3",
                            "sets:car.sol:holo.sol>=0.3", "glow:1480"})
        EXPECT_FALSE(parseLookGoal(bad, &g)) << bad;
}

TEST(LookGoals, JudgesMeasuredFiguresAndMissesWhatWasNotMeasured) {
    // Frames 1300 and 1301 (part 2): a glowing core, then the same picture
    // brighter by 10 everywhere, so the part's motion is 10.
    const Picture first = Picture().fill(0, 0, 640, 480, 20, 20, 20).disc(200, 200, 15, 150).disc(200, 200, 6, 250);
    Picture second = first;
    for (uint8_t& v : second.rgb) v = static_cast<uint8_t>(std::min(255, v + 10));
    LookFigures figures;
    figures.setGlowFrames({1300});
    figures.addFrame(1300, first.rgb.data(), 3);
    figures.addFrame(1301, second.rgb.data(), 3);
    struct Case {
        const char* goal;
        bool met;
        const char* why;  // part of the verdict when missed
    };
    const Case cases[] = {
        {"part:2:motion>=9", true, ""},
        {"part:2:motion>=11", false, "measured 9.9"},
        {"part:3:motion>=1", false, "part not measured"},
        {"lamps:1300:1:12:4", true, ""},
        {"lamps:1300:2:12:4", false, "1 of 1 bright regions"},
        {"lamps:1300:1:12:6", false, "0 of 1 bright regions"},
        {"lamps:1301:1:12:4", false, "frame not measured"},
        {"sets:hall.sol:car.sol<=0.3", false, "not both measured"},
    };
    for (const Case& c : cases) {
        LookGoal g;
        ASSERT_TRUE(parseLookGoal(c.goal, &g)) << c.goal;
        const std::string verdict = judgeLookGoal(g, figures);
        EXPECT_EQ(verdict.empty(), c.met) << c.goal << ": " << verdict;
        EXPECT_NE(verdict.find(c.why), std::string::npos) << c.goal << ": " << verdict;
    }
}

}  // namespace
}  // namespace orv::frames
