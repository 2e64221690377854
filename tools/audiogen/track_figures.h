// The figures a mastering engineer would take of the generated sound, from
// the decoded files: spectral balance, stereo width and mono lows, exposed
// clicks, onsets on the accents, the ending level, the attack and band
// balance of the effects and their loudness against the music where they
// play; plus the tempo figures of the beat map. The figure printer prints
// them and the content checks hold them to their goals.
//
// Measurement only: nothing here shapes the sound.
#pragma once

#include "sound_reading.h"

#include <cstddef>
#include <vector>

namespace orv::audiogen {

// Energies of a decoded stereo track in 10 ms blocks, from which any span's
// figures follow by summing blocks.
struct TrackProfile {
    static constexpr int kBlockFrames = 441; // 10 ms at 44.1 kHz
    enum Band { Sub60, Low60To250, Mid250To4k, High4k, Mud250To500, Presence1To2k, BandCount };
    struct Block {
        double band[BandCount]; // L² + R² of each band
        double mid, side;       // ((L ± R) / 2)²
        double lowLL, lowRR, lowLR; // below 150 Hz
        double loudest;             // mean square of the louder channel
    };
    int rate = 0;
    std::vector<Block> blocks;
    // Mean square of the treble (above 5 kHz) of (L + R) / 2 in windows of
    // trebleFrames (about 1 ms).
    std::vector<double> treble;
    int trebleFrames = 44;
    std::vector<float> mono; // (L + R) / 2
};

TrackProfile profileTrack(const DecodedMp3& track);

struct BandShares {
    double share[TrackProfile::BandCount]; // of the four main bands' total
};
BandShares bandShares(const TrackProfile& p, double fromSeconds, double toSeconds);

struct StereoFigures {
    double sideToMidDb;     // side energy over mid energy
    double lowCorrelation;  // of left and right below 150 Hz
};
StereoFigures stereoFigures(const TrackProfile& p, double fromSeconds, double toSeconds);

struct Click {
    double seconds;
    double riseDb; // treble level over the mean of the 30 ms before
};
// Treble transients at least `thresholdDb` above the treble before them,
// louder than -60 dBFS, and farther than `excludeSeconds` from every time in
// `intended` (the hits meant to stand out). One per 50 ms at most.
std::vector<Click> findClicks(const TrackProfile& p, double thresholdDb,
                              const std::vector<double>& intended, double excludeSeconds);

struct Onset {
    double offsetMs; // of the strongest energy rise within ±40 ms
    double riseDb;   // energy of the 10 ms after over the 10 ms before
};
Onset onsetNear(const TrackProfile& p, double seconds);

// Level in dB (full scale = 0) of the louder channel's mean square.
double levelDb(const TrackProfile& p, double fromSeconds, double toSeconds);
// The last time a 50 ms window of the louder channel is above `dbfs`; 0
// when none is.
double lastSecondAbove(const TrackProfile& p, double dbfs);

struct EffectFigures {
    double seconds = 0.0;
    double peak = 0.0;
    double firstSample = 0.0; // |x| of the first sample
    // Largest |x[i]| / (peak × (i + 1) / (1 ms of frames)) over the first
    // millisecond: at most 1 means the sound fades in over at least 1 ms.
    double attackRatio = 0.0;
    double share1To4k = 0.0;  // energy share 1-4 kHz
    double shareBelow3k = 0.0;
};
EffectFigures effectFigures(const PcmSound& sound);

// Integrated loudness (EBU R128, LUFS) of the track between two times;
// NaN if the meter cannot start.
double integratedLufs(const DecodedMp3& music, double fromSeconds, double toSeconds);

// Ungated BS.1770 loudness of the effect as played (mono on both channels)
// over its first `windowSeconds`, minus that of the music over the same
// span from `atSeconds` (infinite when either is silent).
double effectOverMusicLu(const PcmSound& effect, const DecodedMp3& music, double atSeconds,
                         double windowSeconds);

// How alike two bars sound: the cosine of their rhythm-and-band pictures
// (the amplitude in each of the four main bands in each sixteenth of the
// bar, from the tempo map). A bar looped unchanged scores 1.
struct BarSimilarity {
    double meanNext = 0.0; // mean over consecutive bars of a section
    double maxNext = 0.0;  // most alike consecutive pair
    int bars = 0;
};
BarSimilarity sectionBarSimilarity(const TrackProfile& p, int section);
// The similarity of two sections' average bars.
double sectionSimilarity(const TrackProfile& p, int sectionA, int sectionB);

// Largest (longest / shortest beat - 1) in percent over any 16 consecutive
// beats of the section (over all of them when it has fewer).
double sectionTempoSpreadPercent(int section);

struct TempoFigures {
    double maxSpreadPercent; // sectionTempoSpreadPercent over all sections
    double minBpm, maxBpm;   // of single beats
};
TempoFigures tempoFigures();

} // namespace orv::audiogen
