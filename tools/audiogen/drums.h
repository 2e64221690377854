// Synthesised percussion: kick, snare, clap, hats, rim, toms, crash, the
// impact that marks a cut, and noise risers. Each renders one hit into a
// mono buffer sized to fit it; the seed varies the noise so repeated hits do
// not sound stamped out. The riser is the one sound that ends at its target
// time instead of starting there: the caller places it `seconds` early.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::audiogen {

void renderKick(std::vector<float>& out, float velocity, float decaySeconds, float bodyHz);
void renderSnare(std::vector<float>& out, float velocity, float decaySeconds, std::uint32_t seed);
void renderClap(std::vector<float>& out, float velocity, std::uint32_t seed);
void renderHat(std::vector<float>& out, float velocity, float decaySeconds, std::uint32_t seed);
void renderRim(std::vector<float>& out, float velocity, std::uint32_t seed);
void renderTom(std::vector<float>& out, float velocity, float hz, std::uint32_t seed);
void renderCrash(std::vector<float>& out, float velocity, float decaySeconds, std::uint32_t seed);
void renderImpact(std::vector<float>& out, float velocity, std::uint32_t seed);
void renderRiser(std::vector<float>& out, float velocity, float seconds, std::uint32_t seed);
// Soft rain: bright noise with slow, uneven swells, `seconds` long, fading
// in and out over half a second.
void renderRain(std::vector<float>& out, float velocity, float seconds, std::uint32_t seed);

} // namespace orv::audiogen
