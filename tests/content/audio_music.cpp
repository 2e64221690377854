// Checks of the generated "music.mp3", taken from the built archive and
// decoded once, the way the player decodes it (the player's clock is the
// decoded position, so decoded timing is what counts): the format and
// length the player expects, every cut and white flash on an onset, clean
// notes, a steady tempo with the onsets on the beat, a balance that
// translates to small speakers, width with mono lows, an arc with a finale
// on top, few stops before the cuts, the last chord ringing into the fade,
// the dice pops as loud as the music and the voice well in front of it. The figures come from the same measurements as the figure
// printer (orvaudiofigures).
#include "loudness_meter.h"
#include "music_figures.h"
#include "music_plan.h"
#include "sound_reading.h"
#include "tempo_map.h"
#include "track_figures.h"

#include "base/timeline.h"
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orv::audiogen;

std::vector<std::uint8_t> loadFromArchive(orv::DataStorage& storage, const char* name) {
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> data = storage.loadFile(name, &size);
    return data ? std::vector<std::uint8_t>(data.get(), data.get() + size) : std::vector<std::uint8_t>{};
}

double sectionEnd(int s) { return sectionEndMs(s) / 1000.0; }

class MusicTrack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* binary = std::getenv("ORV_BINARY_DIR");
        orv::DataStorage storage;
        if (storage.mountArchive((fs::path(binary ? binary : ".") / "orvantika.dat").c_str()) != 1) {
            return;
        }
        const std::vector<std::uint8_t> mp3 = loadFromArchive(storage, "music.mp3");
        fileBytes_ = mp3.size();
        music_ = new DecodedMp3(decodeMp3(mp3));
        profile_ = new TrackProfile(profileTrack(*music_));
        figures_ = new MusicFigures(musicFigures(*music_, *profile_));
        kimble_ = new PcmSound(parseWav16(loadFromArchive(storage, "kimble.wav")));
        speech_ = new PcmSound(parseWav16(loadFromArchive(storage, "speech.wav")));
    }
    static void TearDownTestSuite() {
        delete music_;
        delete profile_;
        delete figures_;
        delete kimble_;
        delete speech_;
    }
    void SetUp() override {
        ASSERT_TRUE(music_ != nullptr && music_->ok) << "cannot load and decode music.mp3 (is the archive built?)";
    }

    static inline DecodedMp3* music_ = nullptr;
    static inline TrackProfile* profile_ = nullptr;
    static inline MusicFigures* figures_ = nullptr;
    static inline PcmSound* kimble_ = nullptr;
    static inline PcmSound* speech_ = nullptr;
    static inline size_t fileBytes_ = 0;
};

TEST_F(MusicTrack, IsConstantBitrateMpeg1Layer3LongEnoughWithHeadroom) {
    EXPECT_EQ(music_->mpegVersion, 1);
    EXPECT_EQ(music_->layer, 3);
    EXPECT_TRUE(music_->constantBitrate);
    EXPECT_EQ(music_->bitrateKbps, 160);
    EXPECT_EQ(music_->rate, 44100);
    EXPECT_EQ(music_->channels, 2);
    const double seconds = double(music_->left.size()) / kSampleRate;
    EXPECT_GE(seconds, kMusicEndMs / 1000.0);
    EXPECT_NEAR(seconds, kMusicLengthMs / 1000.0, 0.03);
    // 160 kbit/s for 197 s, give or take the tag frame.
    EXPECT_NEAR(double(fileBytes_), 160000.0 / 8.0 * seconds, 2000.0);
    float peak = 0.0f;
    for (size_t i = 0; i < music_->left.size(); ++i) {
        peak = std::max({peak, std::fabs(music_->left[i]), std::fabs(music_->right[i])});
    }
    EXPECT_LT(peak, 0.99f) << "the decoded music reaches full scale";
}

// The strongest energy rise (10 ms after over 10 ms before) within ±40 ms of
// each cut and white flash lies within 5 ms of it, and is a clear one.
TEST_F(MusicTrack, EveryCutAndFlashIsAnOnsetWithinFiveMilliseconds) {
    for (const MusicAccent& accent : kMusicAccents) {
        const Onset o = onsetNear(*profile_, accent.timeMs / 1000.0);
        EXPECT_LE(std::fabs(o.offsetMs), 5.0) << "accent at " << accent.timeMs << " ms";
        EXPECT_GE(o.riseDb, 6.0) << "weak onset at " << accent.timeMs << " ms";
    }
}

// A voice that starts on a step shows as a burst of treble standing far
// above the treble just before it.
TEST_F(MusicTrack, HasAtMostFiveExposedClicks) {
    std::vector<double> intended;
    for (const MusicAccent& a : kMusicAccents) {
        intended.push_back(a.timeMs / 1000.0);
    }
    const std::vector<Click> clicks = findClicks(*profile_, 30.0, intended, 0.03);
    std::ostringstream where;
    for (const Click& c : clicks) {
        where << ' ' << c.seconds << " s";
    }
    EXPECT_LE(clicks.size(), 5u) << "treble transients 30 dB over what precedes them at" << where.str();
}

// Not boomy, not scooped, and it survives a laptop: sharp-edged Welch band
// shares and third-octave levels over the whole track, and in every section
// enough middle and little loss through a speaker with nothing below 150 Hz.
TEST_F(MusicTrack, SpectralBalanceTranslatesToSmallSpeakers) {
    const MusicFigures& f = *figures_;
    EXPECT_LE(f.shareBelow60, kMaxShareBelow60);
    EXPECT_GE(f.share250To4k, kMinShare250To4k);
    EXPECT_LE(f.band63Over1kDb, kMaxBand63Over1kDb);
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const SectionFigures& x = f.sections[size_t(s)];
        EXPECT_GE(x.share250To4k, kMinSectionShare250To4k) << "section " << s << " (" << kMusicSections[s].scene << ")";
        EXPECT_LE(x.smallSpeakerLossLu, kMaxSmallSpeakerLossLu) << "section " << s << " (" << kMusicSections[s].scene
                                                               << ")";
    }
}

// The beat, not the off-beat, carries the onsets in every section, so a
// listener (or a beat tracker) finds the downbeat.
TEST_F(MusicTrack, OnsetsFallOnTheBeat) {
    for (int s = 0; s < kMusicSectionCount; ++s) {
        EXPECT_GT(figures_->sections[size_t(s)].onOffBeatRatio, 1.0)
            << "section " << s << " (" << kMusicSections[s].scene << ")";
    }
}

// Most cuts run on into their hit with a fill, a riser or a swell; only a
// few stop first.
TEST_F(MusicTrack, FewPartStartsArePrecededByAStop) {
    std::ostringstream where;
    for (int s = 1; s < kMusicSectionCount; ++s) {
        if (figures_->sections[size_t(s)].dipDb >= kDipDb) {
            where << ' ' << kMusicSections[s].startMs << " ms";
        }
    }
    EXPECT_LE(figures_->dips, kMaxDips) << "dips before" << where.str();
}

// Side over mid per section: median at least -16 dB and none below -22 dB,
// while the lows stay in the middle.
TEST_F(MusicTrack, IsWideAboveAndMonoBelow150Hz) {
    std::vector<double> widths;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const StereoFigures f = stereoFigures(*profile_, kMusicSections[s].startMs / 1000.0, sectionEnd(s));
        widths.push_back(f.sideToMidDb);
        EXPECT_GE(f.sideToMidDb, -22.0) << "section " << s << " (" << kMusicSections[s].scene << ") is near mono";
        EXPECT_GE(f.lowCorrelation, 0.9) << "section " << s << " spreads its lows";
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_GE(widths[widths.size() / 2], -16.0);
}

TEST_F(MusicTrack, SectionsAreAudibleWithAnArc) {
    double opening = 0.0, driving = -1e9;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const double level = levelDb(*profile_, kMusicSections[s].startMs / 1000.0, sectionEnd(s));
        EXPECT_GT(level, -30.0) << "section " << s << " (" << kMusicSections[s].scene << ") is too quiet";
        if (s == 0) opening = level;
        if (kMusicSections[s].mood == Mood::CarDrive) driving = std::max(driving, level);
    }
    EXPECT_LT(opening + 3.0, driving) << "the calm opening should sit well below the car chase";
    // Loudness spans a real range, and the finale stands above everything
    // before it, in a key of its own among several.
    double loudest = -1e9, quietest = 1e9, loudestBefore = -1e9;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const double lufs = figures_->sections[size_t(s)].lufs;
        loudest = std::max(loudest, lufs);
        quietest = std::min(quietest, lufs);
        if (s + 1 < kMusicSectionCount) loudestBefore = std::max(loudestBefore, lufs);
    }
    EXPECT_GE(loudest - quietest, kMinLoudnessSpanLu);
    EXPECT_GE(figures_->sections.back().lufs - loudestBefore, kMinFinaleLeadLu);
    EXPECT_GE(figures_->keys, kMinKeys);
    const MusicalKey finale = figures_->sections.back().key, before = figures_->sections[size_t(kMusicSectionCount - 2)].key;
    EXPECT_FALSE(finale.tonic == before.tonic && finale.minor == before.minor) << "the finale keeps the key";
}

// No two sections are near-copies (harmony, timbre and rhythm all alike),
// and every part start changes the music more than most beats do: its
// novelty (the four beats before against the four after) lies in the top
// half over all beats.
TEST_F(MusicTrack, SectionsSoundTheirOwnAndEveryPartStartChangesTheMusic) {
    const SectionPair& p = figures_->mostAlike;
    EXPECT_LT(std::min({p.chroma, p.timbre, p.rhythm}), kNearCopy)
        << kMusicSections[p.a].scene << "-" << p.a << " and " << kMusicSections[p.b].scene << "-" << p.b
        << ": chroma " << p.chroma << ", timbre " << p.timbre << ", rhythm " << p.rhythm;
    for (int s = 1; s < kMusicSectionCount; ++s) {
        EXPECT_GE(figures_->beats.partStartRank[size_t(s)], 0.5)
            << "section " << s << " (" << kMusicSections[s].scene << ") starts without a change";
    }
}

// Beat by beat, two sections are clearly less alike than two beats of one
// section (harmony, timbre and rhythm, each section weighted alike).
TEST_F(MusicTrack, SectionsAreLessAlikeThanTheirOwnBeats) {
    const BeatLikeness& b = figures_->beats;
    ASSERT_GT(b.meanWithin, 0.0);
    EXPECT_LE(b.meanBetween / b.meanWithin, kMaxBetweenOverWithin)
        << "between " << b.meanBetween << ", within " << b.meanWithin;
}

// The last chord rings with the picture's fade (above -40 dBFS until at
// least 195.9 s); the rest of the file, past the timeline, is silence.
TEST_F(MusicTrack, LastChordRingsIntoTheFadeThenSilence) {
    EXPECT_GE(lastSecondAbove(*profile_, -40.0), 195.9);
    EXPECT_LT(levelDb(*profile_, kMusicEndMs / 1000.0, kMusicLengthMs / 1000.0), -70.0);
}

// The loudness meter the section and voice figures use (BS.1770 over 10 ms
// blocks) reads the whole track as libebur128 does.
TEST_F(MusicTrack, OwnLoudnessMeterAgreesWithLibebur128) {
    const double end = kMusicEndMs / 1000.0;
    const size_t frames = std::min(music_->left.size(), music_->right.size());
    const LoudnessProfile meter =
        loudnessProfile(music_->left.data(), music_->right.data(), frames, int(music_->rate));
    EXPECT_NEAR(gatedLoudness(meter, 0.0, end), integratedLufs(*music_, 0.0, end), 0.05);
}

// Each dice pop's loudness over its length lies within 3 LU of the music's
// over the same span, where the demo plays it.
TEST_F(MusicTrack, DicePopsSitWithinThreeLuOfTheMusic) {
    ASSERT_TRUE(kimble_->error.empty()) << kimble_->error;
    for (const EffectCue& cue : kEffectCues) {
        if (std::string(cue.sample) != "kimble.wav") continue;
        const double window = double(kimble_->mono.size()) / kimble_->rate;
        const double lu = effectOverMusicLu(*kimble_, *music_, cue.timeMs / 1000.0, window);
        EXPECT_LE(std::fabs(lu), 3.0) << cue.sample << " at " << cue.timeMs << " ms: " << lu << " LU";
    }
}

// The voice stands in front: the music steps back under it, the words are
// well above the music, and the consonants have their band.
TEST_F(MusicTrack, VoiceStandsInFrontOfTheMusic) {
    ASSERT_TRUE(speech_->error.empty()) << speech_->error;
    for (const EffectCue& cue : kEffectCues) {
        if (std::string(cue.sample) != "speech.wav") continue;
        const VoiceFigures v = voiceFigures(*speech_, *music_, cue.timeMs / 1000.0);
        EXPECT_GE(v.voicedTo - v.voicedFrom, 1.0) << "no voiced span found";
        EXPECT_GE(v.speechOverMusicLu, kMinSpeechOverMusicLu);
        EXPECT_GE(v.musicDuckDb, kMinMusicDuckDb);
        EXPECT_GE(v.share4To8k, kMinVoiceShare4To8k);
    }
}

// The plan agrees with the demo's timeline: parts of these lengths in
// frames of 40 ms, white flashes on these frames, every part start an
// accent, and each section whole bars of four with at most one turnaround
// bar of two or three beats.
TEST(MusicPlan, FollowsTheTimelineInWholeBars) {
    static constexpr int kFlashFrames[] = {1958, 1964, 2028, 2146, 2333, 3206, 3440, 3625, 4000, 4527};
    ASSERT_EQ(kMusicSectionCount, orv::kTimelinePartCount);
    for (int s = 0; s < orv::kTimelinePartCount; ++s) {
        EXPECT_EQ(kMusicSections[s].startMs, orv::partStartTime(s)) << "section " << s;
        EXPECT_NE(turnaroundBeats(s), 1) << "section " << s << " ends in a one-beat bar";
    }
    EXPECT_EQ(kMusicEndMs, orv::kDemoEndMs);
    auto hasAccent = [](int ms) {
        return std::any_of(std::begin(kMusicAccents), std::end(kMusicAccents),
                           [ms](const MusicAccent& a) { return a.timeMs == ms; });
    };
    for (int s = 0; s < orv::kTimelinePartCount; ++s) {
        EXPECT_TRUE(hasAccent(kMusicSections[s].startMs)) << "section " << s;
    }
    for (int f : kFlashFrames) {
        EXPECT_TRUE(hasAccent(f * orv::kFrameMs)) << "flash frame " << f;
    }
}

// The breath before a part start is not the same each time: all four
// kinds appear, over several gap lengths.
TEST(MusicPlan, BreathsVaryInKindAndLength) {
    bool kinds[5] = {};
    std::vector<int> gaps;
    for (const MusicAccent& a : kMusicAccents) {
        if (a.kind == AccentKind::PartStart && a.timeMs > 0) {
            kinds[int(a.breath)] = true;
            if (std::find(gaps.begin(), gaps.end(), a.gapMs) == gaps.end()) {
                gaps.push_back(a.gapMs);
            }
        }
    }
    EXPECT_TRUE(kinds[int(Breath::Stop)] && kinds[int(Breath::Riser)] && kinds[int(Breath::Swell)] &&
                kinds[int(Breath::Fill)]);
    EXPECT_GE(gaps.size(), 5u);
}

// The tempo holds inside each section (changes of tempo only where the
// picture cuts to a new part), every beat lies within 140-160 BPM, and
// every section's first beat falls on its part start.
TEST(MusicTempo, HoldsSteady140To160BpmWithDownbeatsOnThePartStarts) {
    const TempoFigures t = tempoFigures();
    EXPECT_LE(t.maxSpreadPercent, kMaxLocalTempoSpreadPercent);
    EXPECT_GE(t.minBpm, 140.0);
    EXPECT_LE(t.maxBpm, 160.0);
    for (int s = 0; s < kMusicSectionCount; ++s) {
        EXPECT_NEAR(beatToSeconds(sectionFirstBeat(s)), kMusicSections[s].startMs / 1000.0, 1e-9) << "section " << s;
    }
    EXPECT_NEAR(beatToSeconds(sectionFirstBeat(kMusicSectionCount)), kMusicEndMs / 1000.0, 1e-9);
    // The map is a function of time: beats only move forward.
    const std::vector<double>& times = beatTimes();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

} // namespace
