// MPEG-1 Layer III encoding of the music through libmp3lame: constant
// 160 kbit/s, 44100 Hz, joint stereo. The first frame carries the encoder's
// "Info" tag with the encoder delay and padding, so decoders that honour it
// (libmpg123, and with it the player) drop the delay and the decoded samples
// line up with the input sample for sample.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::audiogen {

// `stereo` is interleaved floats in [-1, 1] at 44100 Hz. Returns the whole
// MP3 file, or an empty vector if the encoder refuses the settings.
std::vector<std::uint8_t> encodeMp3(const std::vector<float>& stereo);

} // namespace orv::audiogen
