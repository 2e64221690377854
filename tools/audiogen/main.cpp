// orvaudio OUTDIR: writes the demo's sound content, "music.mp3",
// "kimble.wav" and "speech.wav", into OUTDIR (created if missing). Same
// source, same bytes. Each file is written under a temporary name and renamed
// into place, so a failed run never leaves a truncated file behind.
//
// Exit code 0 on success, 1 on any failure (reported on stderr).
#include "dice_pop.h"
#include "mp3_encoder.h"
#include "music.h"
#include "music_plan.h"
#include "speech.h"
#include "sound/wav_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orv::audiogen::kSampleRate;

// The mastering ceiling leaves room for the encoder's overshoot.
constexpr float kMusicCeiling = 0.8f;

bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "orvaudio: cannot create %s\n", temp.c_str());
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "orvaudio: cannot write %s\n", temp.c_str());
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::fprintf(stderr, "orvaudio: cannot rename %s: %s\n", temp.c_str(), ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Mono float samples in [-1, 1] (values outside are clamped) as a 16-bit
// WAV file.
std::vector<std::uint8_t> monoWav(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = std::int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return orv::makeWavFile(pcm.data(), pcm.size(), 1, kSampleRate);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvaudio OUTDIR\n");
        return 1;
    }
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        std::fprintf(stderr, "orvaudio: cannot use directory %s\n", dir.c_str());
        return 1;
    }

    auto start = std::chrono::steady_clock::now();
    const std::vector<float> speech = orv::audiogen::renderSpeech(orv::audiogen::kSpokenLine);
    if (speech.empty()) {
        std::fprintf(stderr, "orvaudio: espeak-ng produced no speech\n");
        return 1;
    }
    if (!writeFile(dir / "speech.wav", monoWav(speech)) ||
        !writeFile(dir / "kimble.wav", monoWav(orv::audiogen::renderDicePop()))) {
        return 1;
    }
    std::fprintf(stderr, "orvaudio: effects in %.2f s\n", secondsSince(start));

    start = std::chrono::steady_clock::now();
    const std::vector<float> music = orv::audiogen::renderMusic(kMusicCeiling);
    std::fprintf(stderr, "orvaudio: music synthesised in %.2f s\n", secondsSince(start));
    start = std::chrono::steady_clock::now();
    const std::vector<std::uint8_t> mp3 = orv::audiogen::encodeMp3(music);
    if (mp3.empty()) {
        std::fprintf(stderr, "orvaudio: MP3 encoding failed\n");
        return 1;
    }
    if (!writeFile(dir / "music.mp3", mp3)) {
        return 1;
    }
    std::fprintf(stderr, "orvaudio: music encoded in %.2f s (%zu bytes)\n", secondsSince(start),
                 mp3.size());
    return 0;
}
