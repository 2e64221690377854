// The texts of the text layer: the greetings names, shown one per slot in
// list order, and the end credits block that scrolls up at the end. Plain
// constant data; the timing is in text_layer.cpp.
#pragma once

namespace orv {

constexpr int kGreetingsCount = 18;
// Names of 3 to 10 printable ASCII characters, no line feeds.
extern const char* const kGreetings[kGreetingsCount];

constexpr int kCreditsLineCount = 23;
// Five sections (a heading in capitals, then one line per contributor
// indented by five spaces), an empty line and a web address; lines are
// separated by line feeds, with none after the last.
extern const char kCreditsText[];

}  // namespace orv
