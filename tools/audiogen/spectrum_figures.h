// The spectral figures of a span of sound: a Welch power spectrum (16384-
// point Hann frames overlapping by half, left and right powers added), and
// from it band shares with sharp edges, third-octave levels, a pitch-class
// profile and the key that profile suggests.
//
// Measurement only: nothing here shapes the sound.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace orv::audiogen {

struct PowerSpectrum {
    static constexpr int kFrame = 16384;
    double binHz = 0.0;
    std::vector<double> power; // mean power of bins 0 .. kFrame / 2
};

// Frames [from, to) of `left` and `right` (`right` may equal `left`); a
// span shorter than one frame is measured as one zero-padded frame. Empty
// when the span is empty or the transform cannot start.
PowerSpectrum welchSpectrum(const float* left, const float* right, std::size_t from, std::size_t to, int rate);

// Share of the power (DC left out) in [loHz, hiHz).
double bandShare(const PowerSpectrum& s, double loHz, double hiHz);

// Power in dB of the third-octave band centred on `centreHz`
// (centre × 2^(±1/6), sharp edges).
double thirdOctaveDb(const PowerSpectrum& s, double centreHz);

// Amplitude of each pitch class (0 = C) over 60 Hz - 2.5 kHz, each bin
// credited to its nearest semitone.
std::array<double, 12> pitchClasses(const PowerSpectrum& s);

struct MusicalKey {
    int tonic = 0; // pitch class, 0 = C
    bool minor = false;
    double fit = 0.0; // correlation with the key's profile
};
// The major or minor key whose tone profile best correlates with the
// pitch classes.
MusicalKey estimateKey(const std::array<double, 12>& pitchClasses);
// "A minor", "C major", ...
const char* keyName(const MusicalKey& key);

// Cosine of two non-negative profiles (1 = the same shape).
double cosineSimilarity(const double* a, const double* b, std::size_t n);

} // namespace orv::audiogen
