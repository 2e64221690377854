// The instrument presets of the track: pads, basses, leads, stabs,
// arpeggios, mallets, bells and electric piano, each a patch for one of the
// two synthesis engines plus the channel it plays on.
#pragma once

#include "instruments.h"
#include "mix_bus.h"

#include <cstdint>

namespace orv::audiogen {

enum class Engine : std::uint8_t { Subtractive, Fm };

struct Instrument {
    Engine engine;
    SubtractivePatch sub;
    FmPatch fm;
    Channel channel;
};

inline Instrument subtractive(SubtractivePatch patch, Channel channel) {
    return {Engine::Subtractive, patch, {}, channel};
}
inline Instrument fm(FmPatch patch, Channel channel) {
    return {Engine::Fm, {}, patch, channel};
}

// Presets; `cutoff` is the filter's resting cutoff in Hz.
SubtractivePatch padPatch(float cutoff);
SubtractivePatch bassPatch(float cutoff, float envAmount, float decay);
SubtractivePatch subBassPatch();
SubtractivePatch leadPatch(float cutoff);
SubtractivePatch stabPatch(float cutoff);
SubtractivePatch arpPatch(float cutoff);
FmPatch malletPatch();
FmPatch bellPatch();
FmPatch epianoPatch();

} // namespace orv::audiogen
