// Goals for the picture figures (frame_figures.h), as content checks give
// them to orvframefigures, and the verdict of measured figures on them:
//  - "part:P:FIGURE>=V": part P's mean FIGURE is at least V; FIGURE is
//    colourfulness, huebins, lumastd, edges or motion;
//  - "lamps:F:N:W:R": at frame F at least N bright regions are each at
//    least W pixels wide with a glow at least R times their core;
//  - "sets:A:B<=V": the top-row colour overlap of scenes A and B (their
//    file names, e.g. car.sol) is at most V.
// A goal whose figures were not measured (its part, frame or scenes were
// not in the run) is missed: a check that measured nothing passes nothing.
// Parsing and judging only; the figures come from LookFigures.
#pragma once

#include <string>

#include "frame_figures.h"

namespace orv::frames {

struct LookGoal {
    enum class Kind { PartFigure, Lamps, SetOverlap };
    enum class Figure { Colourfulness, HueBins, LumaStd, Edges, Motion };
    Kind kind = Kind::PartFigure;
    Figure figure = Figure::Colourfulness;
    int part = 0;                     // PartFigure
    int frame = 0, count = 0;         // Lamps
    double width = 0, ratio = 0;      // Lamps
    int sceneA = 0, sceneB = 0;       // SetOverlap
    double value = 0;                 // the bound of PartFigure and SetOverlap
    std::string text;                 // as given
};

// False on anything but the forms above (unknown figure or scene, a part
// or frame outside the demo, a missing or malformed number).
bool parseLookGoal(const std::string& text, LookGoal* out);

// Empty when the goal is met; otherwise a line naming the goal and what
// was measured.
std::string judgeLookGoal(const LookGoal& goal, const LookFigures& figures);

}  // namespace orv::frames
