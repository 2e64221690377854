// Section and voice figures; see music_figures.h.
#include "music_figures.h"

#include "loudness_meter.h"
#include "music_plan.h"
#include "tempo_map.h"

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

namespace {

double seconds(int ms) { return ms / 1000.0; }

// Times outside the track clamp to its ends, and the shorter channel sets the limit, so a range
// built from two calls can be read from both channels.
size_t frameAt(const DecodedMp3& m, double s) {
    return size_t(std::clamp(std::lround(s * double(m.rate)), 0L, long(std::min(m.left.size(), m.right.size()))));
}

// Log-compressed band flux of each 10 ms block: the summed rise in dB of
// the main bands [firstBand, lastBand) over the block before (levels
// floored at -80 dBFS).
std::vector<double> bandFlux(const TrackProfile& p, int firstBand, int lastBand) {
    std::vector<double> flux(p.blocks.size(), 0.0);
    const double norm = 1.0 / TrackProfile::kBlockFrames;
    // The tiny addend keeps the logarithm finite for an empty band. The floor stops changes near
    // silence from posing as onsets: a rise from -120 to -70 dB counts as 10, not 50.
    auto db = [&](double e) { return std::max(-80.0, 10.0 * std::log10(e * norm + 1e-30)); };
    for (size_t i = 1; i < p.blocks.size(); ++i) {
        for (int b = firstBand; b < lastBand; ++b) {
            // Falls count as zero, so one band dying away cannot cancel the attack of another.
            // Block 0 has no predecessor and keeps a flux of 0.
            flux[i] += std::max(0.0, db(p.blocks[i].band[b]) - db(p.blocks[i - 1].band[b]));
        }
    }
    return flux;
}

// Takes the strongest flux within 20 ms either side of the expected time, which tolerates attacks
// slightly off the grid. With 10 ms blocks, a time of 1.0 s searches blocks 98 to 102.
double onsetStrength(const TrackProfile& p, const std::vector<double>& flux, double at) {
    const double blockSeconds = double(TrackProfile::kBlockFrames) / p.rate;
    const long first = std::lround((at - 0.02) / blockSeconds), last = std::lround((at + 0.02) / blockSeconds);
    double best = 0.0;
    for (long i = std::max(first, 1L); i <= last && i < long(flux.size()); ++i) {
        best = std::max(best, flux[size_t(i)]);
    }
    return best;
}

// Each beat is paired with the half beat after it, so both sums have the same number of terms and
// their ratio equals that of the means. Above 1 the beats carry the onsets; the small addend
// avoids dividing by zero.
double onOffRatio(const TrackProfile& p, const std::vector<double>& flux, int section) {
    const int first = sectionFirstBeat(section), beats = kMusicSections[section].beats;
    double on = 0.0, off = 0.0;
    for (int k = first; k < first + beats; ++k) {
        on += onsetStrength(p, flux, beatToSeconds(k));
        off += onsetStrength(p, flux, beatToSeconds(k + 0.5));
    }
    return on / (off + 1e-9);
}

// Averages linear values before taking the logarithm, over blocks from up to but not including to.
// A range wholly outside the track gives -200, the same figure the 1e-20 addend gives for digital
// silence.
double blockDb(const TrackProfile& p, long from, long to) {
    double sum = 0.0;
    long n = 0;
    for (long i = std::max(from, 0L); i < to && i < long(p.blocks.size()); ++i, ++n) {
        sum += p.blocks[size_t(i)].loudest;
    }
    return n > 0 ? 10.0 * std::log10(sum / double(n) + 1e-20) : -200.0;
}

// The level of the 2 s before the last 400 ms over the quietest 30 ms of
// those 400 ms.
double dipBefore(const TrackProfile& p, double at) {
    const double blockSeconds = double(TrackProfile::kBlockFrames) / p.rate;
    const long hit = std::lround(at / blockSeconds), span = std::lround(0.4 / blockSeconds);
    const double before = blockDb(p, hit - span - std::lround(2.0 / blockSeconds), hit - span);
    double lowest = 1e9;
    // Slides a three-block window up to the hit without including the hit's own block, whose
    // attack would hide the dip. With the hit at block 1000, the reference level covers blocks 760
    // to 959 and the windows start at 960 to 997.
    for (long i = hit - span; i + 3 <= hit; ++i) {
        lowest = std::min(lowest, blockDb(p, i, i + 3));
    }
    return before - lowest;
}

std::array<double, 24> timbreOf(const PowerSpectrum& s) {
    std::array<double, 24> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        const double centre = 50.0 * std::pow(2.0, double(i) / 3.0);
        t[i] = std::pow(10.0, thirdOctaveDb(s, centre) / 20.0);
    }
    return t;
}

} // namespace

// Measures the whole track first, then each section, then compares sections with one another. The
// profile must come from the same music, since both are read at the same times.
MusicFigures musicFigures(const DecodedMp3& music, const TrackProfile& profile) {
    MusicFigures f;
    const size_t frames = std::min(music.left.size(), music.right.size());
    const int rate = int(music.rate);
    const LoudnessProfile full = loudnessProfile(music.left.data(), music.right.data(), frames, rate);
    // The same measurement behind a 150 Hz high-pass. Sections are read from both profiles over
    // equal spans, so their difference is what the missing lows cost.
    const LoudnessProfile small = loudnessProfile(music.left.data(), music.right.data(), frames, rate, 150.0);
    const double end = seconds(kMusicEndMs);
    f.lufs = gatedLoudness(full, 0.0, end);
    const PowerSpectrum whole = welchSpectrum(music.left.data(), music.right.data(), 0, frameAt(music, end), rate);
    f.shareBelow60 = bandShare(whole, 0.0, 60.0);
    f.share250To4k = bandShare(whole, 250.0, 4000.0);
    f.band63Over1kDb = thirdOctaveDb(whole, 63.0) - thirdOctaveDb(whole, 1000.0);
    const std::vector<double> flux = bandFlux(profile, 0, 4);
    // The upper band bound is exclusive, hence the + 1 to take in Low60To250 itself.
    const std::vector<double> lowFlux = bandFlux(profile, TrackProfile::Sub60, TrackProfile::Low60To250 + 1);
    std::vector<MusicalKey> keys;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const double from = seconds(kMusicSections[s].startMs), to = seconds(sectionEndMs(s));
        SectionFigures x;
        // For example, 32 beats over 16 s give 120 bpm, an average that hides drift; the spread on
        // the next line shows it.
        x.bpm = 60.0 * kMusicSections[s].beats / (to - from);
        x.tempoSpreadPercent = sectionTempoSpreadPercent(s);
        x.lufs = gatedLoudness(full, from, to);
        x.smallSpeakerLossLu = x.lufs - gatedLoudness(small, from, to);
        const PowerSpectrum spectrum =
            welchSpectrum(music.left.data(), music.right.data(), frameAt(music, from), frameAt(music, to), rate);
        x.shareBelow60 = bandShare(spectrum, 0.0, 60.0);
        x.share250To4k = bandShare(spectrum, 250.0, 4000.0);
        x.pitchClasses = pitchClasses(spectrum);
        x.key = estimateKey(x.pitchClasses);
        x.timbre = timbreOf(spectrum);
        x.onOffBeatRatio = onOffRatio(profile, flux, s);
        x.lowOnOffBeatRatio = onOffRatio(profile, lowFlux, s);
        // The first section has no part before it to dip from, so its dipDb stays 0 and it never
        // counts towards dips.
        if (s > 0) {
            x.dipDb = dipBefore(profile, from);
            f.dips += x.dipDb >= kDipDb ? 1 : 0;
        }
        // Tonic and mode must both match for a key to be a repeat, so A minor and A major count as
        // two keys.
        if (std::none_of(keys.begin(), keys.end(), [&](const MusicalKey& k) {
                return k.tonic == x.key.tonic && k.minor == x.key.minor;
            })) {
            keys.push_back(x.key);
        }
        f.sections.push_back(x);
    }
    f.keys = int(keys.size());
    double alike = -1.0;
    for (int a = 0; a < kMusicSectionCount; ++a) {
        for (int b = a + 1; b < kMusicSectionCount; ++b) {
            const SectionFigures &x = f.sections[size_t(a)], &y = f.sections[size_t(b)];
            SectionPair pair{a, b, cosineSimilarity(x.pitchClasses.data(), y.pitchClasses.data(), 12),
                             cosineSimilarity(x.timbre.data(), y.timbre.data(), x.timbre.size()),
                             sectionSimilarity(profile, a, b)};
            // A pair is only as alike as its weakest measure: 0.99, 0.98 and 0.40 rank as 0.40,
            // behind a pair at 0.80, 0.70 and 0.75. On a tie the earlier pair stays.
            const double least = std::min({pair.chroma, pair.timbre, pair.rhythm});
            if (least > alike) {
                alike = least;
                f.mostAlike = pair;
            }
        }
    }
    f.beats = beatLikeness(music, profile);
    // Starts at 1 because the opening of the track is not a change from another section.
    for (int s = 1; s < kMusicSectionCount; ++s) {
        f.novelStarts += f.beats.partStartRank[size_t(s)] >= 0.5 ? 1 : 0;
    }
    return f;
}

// Finds where the voice speaks, then compares that stretch with the music at the same moment. An
// empty voice, differing sample rates or a silent voice return early with the figures left at
// zero.
VoiceFigures voiceFigures(const PcmSound& voice, const DecodedMp3& music, double atSeconds) {
    VoiceFigures f;
    if (voice.mono.empty() || voice.rate != music.rate) {
        return f;
    }
    const float* v = voice.mono.data();
    // The mono voice is passed as both channels, matching how it is played, so its loudness
    // compares directly with that of the stereo music.
    const LoudnessProfile speech = loudnessProfile(v, v, voice.mono.size(), voice.rate);
    // Voiced: from the first to the last 50 ms within 30 dB of the loudest.
    std::vector<double> level;
    // Joins five 10 ms blocks into each 50 ms step, without overlap; a remainder of fewer than
    // five blocks at the end is dropped.
    for (size_t i = 0; i + 5 <= speech.blocks.size(); i += 5) {
        level.push_back(speech.blocks[i] + speech.blocks[i + 1] + speech.blocks[i + 2] + speech.blocks[i + 3] +
                        speech.blocks[i + 4]);
    }
    const double loudest = level.empty() ? 0.0 : *std::max_element(level.begin(), level.end());
    // These starting values form an empty range, so if no step passes the test below, first stays
    // at or above last and the function returns. Silence ends up there too, as 0 is not greater
    // than 0.
    size_t first = level.size(), last = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        if (level[i] > loudest * 1e-3) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    if (first >= last) {
        return f;
    }
    f.voicedFrom = double(first) * 0.05;
    // last is one past the final voiced step, so this is the end of that step: steps 3 to 39 give
    // 0.15 s to 2.0 s.
    f.voicedTo = double(last) * 0.05;
    const size_t frames = std::min(music.left.size(), music.right.size());
    const LoudnessProfile bed = loudnessProfile(music.left.data(), music.right.data(), frames, int(music.rate));
    // Moves the voiced span from the voice's own time to the music's, so pauses at either end of
    // the recording do not count as speech over music.
    const double from = atSeconds + f.voicedFrom, to = atSeconds + f.voicedTo;
    f.speechOverMusicLu = gatedLoudness(speech, f.voicedFrom, f.voicedTo) - gatedLoudness(bed, from, to);
    // The reference is the 2 s before the recording starts, not before the first voiced step. A
    // positive result means the music is quieter under the speech.
    f.musicDuckDb = spanLoudness(bed, atSeconds - 2.0, atSeconds) - spanLoudness(bed, from, to);
    const PowerSpectrum s = welchSpectrum(v, v, 0, voice.mono.size(), voice.rate);
    f.share4To8k = bandShare(s, 4000.0, 8000.0);
    return f;
}

} // namespace orv::audiogen
