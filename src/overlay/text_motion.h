// Per-character motion for drawn text: a TextMotion is asked once per
// drawText call to take the clock (begin) and then, for each drawable
// character, to move and resize its quad (apply). Motions never change the
// layout (pen position, line breaks); they only displace where a quad lands.
// The two motions here are the greetings wobble with its rise and sink, and
// the larger wave of the scrolling credits. Main thread only; no resources.
#pragma once

#include <cstdint>

namespace orv {

class TextMotion {
public:
    virtual ~TextMotion() = default;
    // Called once at the start of every drawText, before any character, with
    // the demo time in milliseconds that the whole string is drawn at.
    virtual void begin(int32_t currentTime) = 0;
    // Moves one character: index counts every character of the string so far
    // (spaces and line feeds included), character is its code, and x, y and
    // size are its quad's top-left corner and size in pixels.
    virtual void apply(int index, char character, float& x, float& y, float& size) = 0;
};

// The scrolling credits: a wave whose amplitude (0 to 50 pixels) runs along
// the string and drifts by one unit every 5 ms.
class CreditsMotion final : public TextMotion {
public:
    void begin(int32_t currentTime) override;
    void apply(int index, char character, float& x, float& y, float& size) override;

    int32_t t = 0;
};

// The greetings: each 1040 ms slot from 109600 ms the string rises from 100
// pixels below its place, reaches it at mid-slot and sinks back, while its
// letters wobble.
class GreetingsMotion final : public TextMotion {
public:
    void begin(int32_t currentTime) override;
    void apply(int index, char character, float& x, float& y, float& size) override;

    int32_t t = 0;
    int32_t phase = 0;
};

constexpr int32_t kGreetingsSlotOrigin = 109600;  // ms, start of demo frame 2740
constexpr int32_t kGreetingsSlotLength = 1040;    // ms

// How far the motions can move a character's quad, in pixels: the greetings
// rise from kGreetingsRise below their place, wobble up to kGreetingsWobble
// either way and grow by up to kGreetingsGrowth; the credits' wave moves a
// quad up to kCreditsWave either way and grows it by up to kCreditsGrowth.
constexpr float kGreetingsRise = 100, kGreetingsWobble = 30, kGreetingsGrowth = 10;
constexpr float kCreditsWave = 50, kCreditsGrowth = 12.5f;

}  // namespace orv
