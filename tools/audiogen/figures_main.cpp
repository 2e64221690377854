// orvaudiofigures CONTENTDIR: prints the figures of the generated sound in
// CONTENTDIR ("music.mp3", "kimble.wav", "speech.wav") beside their goals,
// so that every change to the synthesizer is judged by numbers. Reads only.
//
// Exit code 0 when the files could be read, 1 otherwise.
#include "music_figures.h"
#include "music_plan.h"
#include "sound_reading.h"
#include "tempo_map.h"
#include "track_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace orv::audiogen;

// Measures the finished sound files against the plan and prints each result, in many cases beside
// its goal. The music is decoded once into raw samples and a profile, which the whole-track,
// per-section and per-accent figures draw on. Walking the sections also gathers the extremes that
// the summary lines after the table report, so that loop must run before them. The two effects
// come last, first alone and then against the music at their cue times. Plan times are in
// milliseconds and are turned into seconds here, as the measuring calls take seconds.
double sectionEnd(int s) { return sectionEndMs(s) / 1000.0; }

// Takes its own copy to sort, so the caller's values stay in section order. An even count gives
// the upper of the two middle values, not their mean: {1, 2, 3, 4} gives v[2] = 3. An empty list
// gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvaudiofigures CONTENTDIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const DecodedMp3 music = decodeMp3(readFileBytes(dir + "/music.mp3"));
    const PcmSound kimble = parseWav16(readFileBytes(dir + "/kimble.wav"));
    const PcmSound speech = parseWav16(readFileBytes(dir + "/speech.wav"));
    // The two readers report failure differently: the MP3 decoder by a flag, the WAV parser by a
    // non-empty error text. All three are checked before anything divides by a rate.
    if (!music.ok || !kimble.error.empty() || !speech.error.empty()) {
        std::fprintf(stderr, "orvaudiofigures: cannot read the sound in %s\n", dir.c_str());
        return 1;
    }
    const TrackProfile p = profileTrack(music);

    std::printf("format: MPEG-%d layer %d, %d kb/s %s, %ld Hz, %d ch, %.3f s\n", music.mpegVersion,
                music.layer, music.bitrateKbps, music.constantBitrate ? "CBR" : "VBR", music.rate,
                music.channels, double(music.left.size()) / double(music.rate));

    std::vector<double> intended;
    for (const MusicAccent& a : kMusicAccents) {
        intended.push_back(a.timeMs / 1000.0);
    }
    const std::vector<Click> clicks = findClicks(p, 30.0, intended, 0.03);
    std::printf("clicks: %zu exposed treble transients >= 30 dB (goal <= 5)\n", clicks.size());
    // The list stops after 40 entries to keep the report readable; the count printed above it
    // still covers them all.
    for (size_t i = 0; i < clicks.size() && i < 40; ++i) {
        const double beat = secondsToBeat(clicks[i].seconds);
        int section = 0;
        // Stops at the last section that starts at or before the click. A click exactly on a
        // boundary counts for the new section, and one before section 1 stays in section 0.
        while (section + 1 < kMusicSectionCount && sectionFirstBeat(section + 1) <= beat) {
            ++section;
        }
        // Bars have four beats and both numbers are printed from one: 9.5 beats into a section is
        // int(2.375) + 1 = bar 3, and fmod 1.5 + 1 = beat 2.50.
        const double inSection = beat - sectionFirstBeat(section);
        std::printf("  %8.3f s  +%.1f dB  (%s, bar %d beat %.2f)\n", clicks[i].seconds, clicks[i].riseDb,
                    kMusicSections[section].scene, int(inSection / 4) + 1, std::fmod(inSection, 4.0) + 1);
    }

    const MusicFigures m = musicFigures(music, p);
    std::printf("bands (Welch, sharp edges): <60 Hz %.1f %% (goal <= %.0f), 250 Hz-4 kHz %.1f %% (goal >= %.0f); "
                "63 Hz third-octave %+.1f dB against 1 kHz (goal <= +%.0f)\n",
                100 * m.shareBelow60, 100 * kMaxShareBelow60, 100 * m.share250To4k, 100 * kMinShare250To4k,
                m.band63Over1kDb, kMaxBand63Over1kDb);
    std::printf("loudness: %.2f LUFS integrated (libebur128), %.2f LUFS (own meter)\n",
                integratedLufs(music, 0.0, kMusicEndMs / 1000.0), m.lufs);
    std::printf("sections: start    BPM  spread  key        LUFS  small-spk  <60  250-4k  on/off (low)  dip   "
                "side/mid lowcorr\n");
    std::vector<double> widths;
    // Starting values lie at or beyond the far end of each range, so the first section normally
    // replaces them. The tempo spread and the speaker loss start at 0, so if no section loses
    // loudness the report shows 0 and not a negative loss.
    double lowest = 1.0, spread = 0.0, worstLoss = 0.0, leastMid = 1.0, weakestBeat = 1e9, weakestLow = 1e9;
    double loudest = -1e9, quietest = 1e9, loudestOther = -1e9, minBpm = 1e9, maxBpm = 0.0;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const double from = kMusicSections[s].startMs / 1000.0, to = sectionEnd(s);
        // Figures are matched to the plan by index alone, so musicFigures must return its sections
        // in plan order, one for each.
        const SectionFigures& x = m.sections[size_t(s)];
        const StereoFigures w = stereoFigures(p, from, to);
        widths.push_back(w.sideToMidDb);
        lowest = std::min(lowest, w.lowCorrelation);
        spread = std::max(spread, x.tempoSpreadPercent);
        worstLoss = std::max(worstLoss, x.smallSpeakerLossLu);
        leastMid = std::min(leastMid, x.share250To4k);
        weakestBeat = std::min(weakestBeat, x.onOffBeatRatio);
        weakestLow = std::min(weakestLow, x.lowOnOffBeatRatio);
        minBpm = std::min(minBpm, x.bpm);
        maxBpm = std::max(maxBpm, x.bpm);
        loudest = std::max(loudest, x.lufs);
        quietest = std::min(quietest, x.lufs);
        // The last section is the finale and stays out of loudestOther, or its lead could never be
        // positive. With sections at -14, -12 and -9 LUFS the span is 5 LU and the lead is -9 -
        // (-12) = 3 LU.
        if (s + 1 < kMusicSectionCount) {
            loudestOther = std::max(loudestOther, x.lufs);
        }
        std::printf("  %2d %-9s %6.2f %5.1f %5.2f %%  %-9s %6.1f %6.1f LU %5.1f %6.1f %7.2f (%4.2f) %5.1f %7.1f %7.3f\n", s,
                    kMusicSections[s].scene, from, x.bpm, x.tempoSpreadPercent, keyName(x.key), x.lufs,
                    x.smallSpeakerLossLu, 100 * x.shareBelow60, 100 * x.share250To4k, x.onOffBeatRatio, x.lowOnOffBeatRatio, x.dipDb,
                    w.sideToMidDb, w.lowCorrelation);
    }
    std::printf("tempo: %.1f-%.1f BPM (goal 140-160), largest spread over 16 beats %.2f %% (goal <= %.1f)\n",
                minBpm, maxBpm, spread, kMaxLocalTempoSpreadPercent);
    std::printf("groove: weakest on-beat over off-beat onset ratio %.2f, below 250 Hz %.2f (goal > 1 in drum "
                "sections)\n",
                weakestBeat, weakestLow);
    std::printf("small speaker: largest loss %.1f LU (goal <= %.0f); least 250 Hz-4 kHz share %.1f %% "
                "(goal >= %.0f)\n",
                worstLoss, kMaxSmallSpeakerLossLu, 100 * leastMid, 100 * kMinSectionShare250To4k);
    std::printf("arc: section loudness span %.1f LU (goal >= %.0f), finale over the loudest other %+.1f LU "
                "(goal >= %.0f); %d keys (goal >= %d)\n",
                loudest - quietest, kMinLoudnessSpanLu, m.sections.back().lufs - loudestOther, kMinFinaleLeadLu,
                m.keys, kMinKeys);
    std::printf("stops: %d part starts after a dip of >= %.0f dB (goal <= %d)\n", m.dips, kDipDb, kMaxDips);
    std::printf("likeness: most alike %s-%d / %s-%d: chroma %.3f, timbre %.3f, rhythm %.3f (near copy when all >= "
                "%.2f); beats of different sections %.3f over the same section %.3f = %.2f (goal <= %.2f)\n",
                kMusicSections[m.mostAlike.a].scene, m.mostAlike.a, kMusicSections[m.mostAlike.b].scene,
                m.mostAlike.b, m.mostAlike.chroma, m.mostAlike.timbre, m.mostAlike.rhythm, kNearCopy,
                m.beats.meanBetween, m.beats.meanWithin, m.beats.meanBetween / m.beats.meanWithin,
                kMaxBetweenOverWithin);
    std::printf("likeness by section: within chroma timbre rhythm, to the other sections chroma timbre rhythm; "
                "rhythm picture (mean, per band: the four sixteenths)\n");
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const SectionLikeness& l = m.beats.sections[size_t(s)];
        std::printf("  %2d %-9s %.3f %.3f %.3f   %.3f %.3f %.3f  ", s, kMusicSections[s].scene, l.within[0],
                    l.within[1], l.within[2], l.between[0], l.between[1], l.between[2]);
        static constexpr const char* kBands[4] = {"<60", "60-250", "250-4k", ">4k"};
        for (int band = 0; band < 4; ++band) {
            std::printf(" %s", kBands[band]);
            for (int slot = 0; slot < 4; ++slot) {
                // The rhythm picture is stored slot by slot with four bands in each, but printed
                // band by band. Band 1 therefore reads entries 1, 5, 9 and 13.
                std::printf(" %.2f", l.rhythm[size_t(slot * 4 + band)]);
            }
        }
        std::printf("\n");
    }
    std::printf("novelty: %d of %d part starts in the top half over all beats (goal all); rank of each:",
                m.novelStarts, kMusicSectionCount - 1);
    // Section 0 opens the track, so there is no change to rank; that is also why the line above
    // counts one part start fewer than there are sections.
    for (int s = 1; s < kMusicSectionCount; ++s) {
        std::printf(" %.2f", m.beats.partStartRank[size_t(s)]);
    }
    std::printf("\n");
    std::printf("width: side/mid median %.1f dB (goal >= -16), lowest %.1f dB (goal >= -22); "
                "lowest correlation below 150 Hz %.3f (goal >= 0.9)\n",
                median(widths), *std::min_element(widths.begin(), widths.end()), lowest);

    std::printf("bars: section  bars  consecutive-bar similarity mean/max  like the previous section\n");
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const BarSimilarity b = sectionBarSimilarity(p, s);
        // The first section has no predecessor: its 0.000 in the last column means not measured,
        // not unlike.
        std::printf("  %2d %-9s %3d   %.3f / %.3f   %.3f\n", s, kMusicSections[s].scene, b.bars, b.meanNext,
                    b.maxNext, s > 0 ? sectionSimilarity(p, s - 1, s) : 0.0);
    }

    double worst = 0.0, weakest = 1e9;
    for (const MusicAccent& a : kMusicAccents) {
        const Onset o = onsetNear(p, a.timeMs / 1000.0);
        // Lists single accents by a tighter limit than the goal in the summary, so drift shows
        // early. An onset 3 ms early is listed as -3.00 ms and enters the largest offset as 3,
        // since only its size counts there.
        if (std::abs(o.offsetMs) > 2.0 || o.riseDb < 10.0) {
            std::printf("  accent at %.2f s: %+.2f ms, +%.1f dB\n", a.timeMs / 1000.0, o.offsetMs, o.riseDb);
        }
        worst = std::max(worst, std::abs(o.offsetMs));
        weakest = std::min(weakest, o.riseDb);
    }
    std::printf("accents: %d, largest offset %.2f ms (goal <= 5), weakest rise %.1f dB\n",
                kMusicAccentCount, worst, weakest);

    // The tail is measured between two marks of the plan, the end of the music and the full length
    // of the track.
    std::printf("ending: above -40 dBFS until %.2f s (goal >= 195.9), %.1f dB over %.1f-%.1f s\n",
                lastSecondAbove(p, -40.0), levelDb(p, kMusicEndMs / 1000.0, kMusicLengthMs / 1000.0),
                kMusicEndMs / 1000.0, kMusicLengthMs / 1000.0);

    const EffectFigures k = effectFigures(kimble), v = effectFigures(speech);
    std::printf("kimble.wav: %.2f s, peak %.2f, first sample %.3f, attack ratio %.2f (goal <= 1)\n",
                k.seconds, k.peak, k.firstSample, k.attackRatio);
    std::printf("speech.wav: %.2f s, peak %.2f, 1-4 kHz %.1f %%, below 3 kHz %.1f %%\n", v.seconds,
                v.peak, 100 * v.share1To4k, 100 * v.shareBelow3k);
    for (const EffectCue& cue : kEffectCues) {
        // Wrapped in a string so that the text is compared and not the pointer. A cue with any
        // other name is measured with the kimble.wav samples, so a third effect needs its own case
        // here.
        const bool isSpeech = std::string(cue.sample) == "speech.wav";
        const PcmSound& fx = isSpeech ? speech : kimble;
        // Compares over the first three seconds or the whole effect if shorter: 66150 samples at
        // 44100 Hz give a window of 1.5 s.
        const double window = std::min(3.0, double(fx.mono.size()) / fx.rate);
        std::printf("  %s at %.2f s: %+.1f LU against the music over its first %.2f s\n", cue.sample,
                    cue.timeMs / 1000.0, effectOverMusicLu(fx, music, cue.timeMs / 1000.0, window), window);
        if (isSpeech) {
            const VoiceFigures vf = voiceFigures(fx, music, cue.timeMs / 1000.0);
            std::printf("  voice: voiced %.2f-%.2f s, %+.1f LU over the music there (goal >= %.0f), music ducked "
                        "%.1f dB (goal >= %.0f), 4-8 kHz %.1f %% of the voice (goal >= %.0f)\n",
                        vf.voicedFrom, vf.voicedTo, vf.speechOverMusicLu, kMinSpeechOverMusicLu, vf.musicDuckDb,
                        kMinMusicDuckDb, 100 * vf.share4To8k, 100 * kMinVoiceShare4To8k);
        }
    }
    // Missed goals do not change the exit code; whoever runs this has to read the numbers.
    return 0;
}
