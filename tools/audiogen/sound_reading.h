// Reading the generated sound back for measurement: "music.mp3" decoded the
// way the player decodes it (gapless, float), and 16-bit PCM WAV effects.
// Used by the figure printer and the content checks; the generator itself
// never reads sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::audiogen {

struct DecodedMp3 {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    // Stream facts from the decoder.
    int mpegVersion = 0; // 1 for MPEG-1, 2 for MPEG-2, 3 for MPEG-2.5
    int layer = 0;
    int bitrateKbps = 0;
    bool constantBitrate = false;
    std::vector<float> left, right; // unclipped decoder output; mono files fill both
};

// Decodes a whole MP3 held in memory. ok is false when the decoder cannot
// start or produces no audio.
DecodedMp3 decodeMp3(const std::vector<std::uint8_t>& bytes);

struct PcmSound {
    std::string error; // empty when the file is sound
    int rate = 0;
    int channels = 0;
    std::vector<float> mono; // channels averaged, in [-1, 1)
};

// Parses a 16-bit PCM WAV; every chunk size is checked against the bytes
// present, and a bad file gives a non-empty error.
PcmSound parseWav16(const std::vector<std::uint8_t>& bytes);

// A whole file, or empty if it cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

} // namespace orv::audiogen
