// The listener's figures of the music, section by section: tempo and how
// steady it holds, key, loudness and what a small speaker loses of it,
// band balance, whether the beat or the off-beat carries the onsets, how
// far the level dips before each part start, how alike the sections are;
// and how the voice stands over the music where it speaks. The figure
// printer prints them and the content checks hold them to their goals.
//
// Measurement only: nothing here shapes the sound.
#pragma once

#include "beat_likeness.h"
#include "sound_reading.h"
#include "spectrum_figures.h"
#include "track_figures.h"

#include <array>
#include <vector>

namespace orv::audiogen {

// Goals the generated music is held to (the figure printer prints them
// beside the figures).
inline constexpr double kMaxLocalTempoSpreadPercent = 1.5; // over any 16 beats of a section
inline constexpr double kMaxSmallSpeakerLossLu = 3.0;
inline constexpr double kMaxShareBelow60 = 0.25;
inline constexpr double kMinShare250To4k = 0.25;        // whole track
inline constexpr double kMinSectionShare250To4k = 0.15; // every section
inline constexpr double kMaxBand63Over1kDb = 6.0;
inline constexpr double kDipDb = 10.0;     // a dip this deep counts as a stop
inline constexpr int kMaxDips = 6;         // of the fifteen part starts
inline constexpr double kMinLoudnessSpanLu = 6.0;
inline constexpr double kMinFinaleLeadLu = 1.0;
inline constexpr int kMinKeys = 3;
inline constexpr double kNearCopy = 0.95; // chroma, timbre and rhythm all this alike
inline constexpr double kMaxBetweenOverWithin = 0.85; // beat likeness across sections over within
inline constexpr double kMinSpeechOverMusicLu = 10.0;
inline constexpr double kMinMusicDuckDb = 10.0;
inline constexpr double kMinVoiceShare4To8k = 0.03;

struct SectionFigures {
    double bpm = 0.0;                // beats over the section's length
    double tempoSpreadPercent = 0.0; // largest (slowest / fastest beat - 1) over any 16 of its beats
    MusicalKey key;
    double lufs = 0.0;               // gated
    double smallSpeakerLossLu = 0.0; // gated loudness lost to a 150 Hz 4th-order Butterworth high-pass
    double shareBelow60 = 0.0, share250To4k = 0.0;
    double onOffBeatRatio = 0.0; // mean onset strength on the beats over that on the half beats
    double lowOnOffBeatRatio = 0.0; // the same below 250 Hz: the kick against the bass
    double dipDb = 0.0;          // the level's drop in the 400 ms before the section starts
    std::array<double, 12> pitchClasses{};
    std::array<double, 24> timbre{}; // third-octave amplitudes, 50 Hz - 10 kHz
};

struct SectionPair {
    int a = -1, b = -1;
    double chroma = 0.0, timbre = 0.0, rhythm = 0.0;
};

struct MusicFigures {
    std::vector<SectionFigures> sections;
    double lufs = 0.0; // gated, over the timeline
    double shareBelow60 = 0.0, share250To4k = 0.0;
    double band63Over1kDb = 0.0; // third-octave bands
    int keys = 0;                // distinct keys over the sections
    int dips = 0;                // part starts after a dip of at least kDipDb
    SectionPair mostAlike;       // the pair whose least similarity is highest
    BeatLikeness beats;          // beat by beat: sections against each other, novelty
    int novelStarts = 0;         // part starts in the top half of novelty over all beats
};

MusicFigures musicFigures(const DecodedMp3& music, const TrackProfile& profile);

struct VoiceFigures {
    double voicedFrom = 0.0, voicedTo = 0.0; // seconds into the voice
    double speechOverMusicLu = 0.0; // gated, the voice as played (on both channels) over the music there
    double musicDuckDb = 0.0;       // music in the 2 s before the voice over the music under it
    double share4To8k = 0.0;        // of the voice's power
};

// The voice played at `atSeconds` of the music.
VoiceFigures voiceFigures(const PcmSound& voice, const DecodedMp3& music, double atSeconds);

} // namespace orv::audiogen
