// 16-bit PCM WAV writing: the canonical 44-byte RIFF header (format tag 1)
// followed by little-endian samples. No other chunk types.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::audiogen {

// Interleaved float samples in [-1, 1] (values outside are clamped) become
// a complete WAV file in memory.
std::vector<std::uint8_t> makeWav16(const std::vector<float>& samples, int channels, int sampleRate);

} // namespace orv::audiogen
