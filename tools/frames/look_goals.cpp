// Figure goals: parsing and judging; see look_goals.h.
#include "look_goals.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/timeline.h"

namespace orv::frames {
namespace {

// Reads goals written as colon-separated text and checks them against the figures of a run.
// parseLookGoal picks the goal kind from the first field and validates the rest; judgeLookGoal
// then looks up the matching figures and returns an empty string when the goal is met, or a
// message saying what was measured. A goal whose part, frame or scenes were not measured fails
// with a message of its own instead of passing unnoticed.
std::vector<std::string> splitColons(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t colon = s.find(':', at);
        // Empty fields are kept, so "a::b" gives three pieces, and the result holds at least one
        // piece, which lets parseLookGoal read f[0] unchecked.
        out.push_back(s.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
        if (colon == std::string::npos) return out;
        at = colon + 1;
    }
}

template <typename T>
bool number(const std::string& s, T* out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, *out);
    // The whole field must be consumed: "12x" parses as 12 but stops before the end and is
    // refused.
    return ec == std::errc() && ptr == end;
}

// "NAME>=V" or "NAME<=V": the name and the number after the operator.
bool bound(const std::string& s, const char* op, std::string* name, double* value) {
    const size_t at = s.find(op);
    if (at == std::string::npos) return false;
    *name = s.substr(0, at);
    // Both operators are two characters long, hence the 2. Negative bounds are refused.
    return number(s.substr(at + 2), value) && *value >= 0;
}

int sceneNamed(const std::string& name) {
    for (int k = 0; k < kSceneCount; ++k)
        if (name == kSceneFiles[k]) return k;
    return -1;
}

struct FigureName {
    const char* name;
    LookGoal::Figure figure;
};
// The spellings accepted in a part goal. A new figure needs an entry here and a case in figureOf.
constexpr FigureName kFigureNames[] = {
    {"colourfulness", LookGoal::Figure::Colourfulness}, {"huebins", LookGoal::Figure::HueBins},
    {"lumastd", LookGoal::Figure::LumaStd},             {"edges", LookGoal::Figure::Edges},
    {"motion", LookGoal::Figure::Motion},
};

double figureOf(const PartLook& p, LookGoal::Figure f) {
    switch (f) {
        case LookGoal::Figure::Colourfulness: return p.colourfulness;
        case LookGoal::Figure::HueBins: return p.hueBins;
        case LookGoal::Figure::LumaStd: return p.lumaStd;
        case LookGoal::Figure::Edges: return p.edgeDensity;
        case LookGoal::Figure::Motion: return p.motion;
    }
    return 0;
}

}  // namespace

bool parseLookGoal(const std::string& text, LookGoal* out) {
    // Fields are filled in a local goal, so *out is untouched when parsing fails.
    LookGoal g;
    g.text = text;
    const std::vector<std::string> f = splitColons(text);
    if (f[0] == "part" && f.size() == 3) {
        std::string name;
        // The range check matters for a part number that parses but lies outside the timeline. In
        // "part:3:motion>=2" the last field supplies both the figure's name and the bound.
        if (!number(f[1], &g.part) || g.part < 0 || g.part >= kTimelinePartCount || !bound(f[2], ">=", &name, &g.value))
            return false;
        g.kind = LookGoal::Kind::PartFigure;
        bool known = false;
        for (const FigureName& n : kFigureNames)
            if (name == n.name) g.figure = n.figure, known = true;
        if (!known) return false;
    } else if (f[0] == "lamps" && f.size() == 5) {
        g.kind = LookGoal::Kind::Lamps;
        // The fields are frame, count, width and ratio: "lamps:1200:3:20:2" wants at least 3
        // regions at frame 1200 that are 20 or more pixels wide with a glow ratio of at least 2.
        if (!number(f[1], &g.frame) || g.frame < 0 || g.frame > kDemoLastFrame || !number(f[2], &g.count) || g.count < 1 ||
            !number(f[3], &g.width) || !number(f[4], &g.ratio) || g.width < 0 || g.ratio < 0)
            return false;
    } else if (f[0] == "sets" && f.size() == 3) {
        g.kind = LookGoal::Kind::SetOverlap;
        std::string second;
        g.sceneA = sceneNamed(f[1]);
        // The order counts: bound fills second before sceneNamed looks it up. A scene compared
        // with itself is refused.
        if (g.sceneA < 0 || !bound(f[2], "<=", &second, &g.value) || (g.sceneB = sceneNamed(second)) < 0 || g.sceneA == g.sceneB)
            return false;
    } else {
        return false;
    }
    *out = g;
    return true;
}

std::string judgeLookGoal(const LookGoal& goal, const LookFigures& figures) {
    char line[256];
    switch (goal.kind) {
        case LookGoal::Kind::PartFigure: {
            for (const PartLook& p : figures.parts()) {
                if (p.part != goal.part) continue;
                const double v = figureOf(p, goal.figure);
                // A part without motion pairs cannot meet a motion goal, whatever the bound; the
                // message then shows -1.
                const bool measured = goal.figure != LookGoal::Figure::Motion || p.motionPairs > 0;
                if (measured && v >= goal.value) return "";
                // snprintf cuts a very long goal text to fit the buffer, so the end of the message
                // may be lost.
                std::snprintf(line, sizeof line, "%s: measured %.4g over %d frames", goal.text.c_str(), measured ? v : -1.0,
                              p.framesJudged);
                return line;
            }
            return goal.text + ": part not measured";
        }
        case LookGoal::Kind::Lamps: {
            // Measured: judged (not under an overlay) and searched for lights.
            const auto& judged = figures.frames();
            const auto& searched = figures.glowFrames();
            // Both conditions are needed: a frame can be listed for the search yet lie under an
            // overlay, or be judged without being searched. Either way, zero regions would say
            // nothing about the lights.
            if (std::none_of(judged.begin(), judged.end(), [&](const FrameLook& f) { return f.frame == goal.frame; }) ||
                std::find(searched.begin(), searched.end(), goal.frame) == searched.end())
                return goal.text + ": frame not measured";
            int met = 0, seen = 0;
            for (const BrightRegion& r : figures.regions()) {
                if (r.frame != goal.frame) continue;
                ++seen;
                // One region has to satisfy width and ratio together; a wide one and a glowing one
                // do not add up to a match.
                met += r.width >= goal.width && r.glowRatio >= goal.ratio;
            }
            if (met >= goal.count) return "";
            std::snprintf(line, sizeof line, "%s: %d of %d bright regions meet it", goal.text.c_str(), met, seen);
            return line;
        }
        case LookGoal::Kind::SetOverlap: {
            const double v = figures.setOverlap(goal.sceneA, goal.sceneB);
            // Must come before the comparison, because the -1 for an unseen scene would satisfy
            // any upper bound.
            if (v < 0) return goal.text + ": scenes not both measured";
            if (v <= goal.value) return "";
            std::snprintf(line, sizeof line, "%s: measured %.2f", goal.text.c_str(), v);
            return line;
        }
    }
    return goal.text + ": unknown goal";
}

}  // namespace orv::frames
