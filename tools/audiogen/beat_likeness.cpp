// Beat-by-beat likeness and novelty; see beat_likeness.h.
#include "beat_likeness.h"

#include "music_plan.h"
#include "spectrum_figures.h"
#include "tempo_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orv::audiogen {

namespace {

// Measures how alike the beats of a decoded track are, within and between sections, and where the
// music changes. featureOf turns each beat into three unit-length vectors, so that a dot product
// is a cosine. beatLikeness averages these cosines per pair of sections, then compares the four
// beats before each point with the four after it, and ranks the section starts among those novelty
// values. Beats are numbered through the whole track in section order, and beats and sectionOf
// share that index.
struct BeatFeature {
    std::array<double, 12> chroma{};
    std::array<double, 24> timbre{};
    std::array<double, 16> rhythm{};
};

template <size_t N>
void normalise(std::array<double, N>& v) {
    double sum = 0.0;
    for (double x : v) {
        sum += x * x;
    }
    // An all-zero vector stays zero instead of causing a division by zero, and its cosine with any
    // other is then 0. For example, (3, 4) has the sum 25 and becomes (0.6, 0.8).
    const double scale = sum > 0.0 ? 1.0 / std::sqrt(sum) : 0.0;
    for (double& x : v) {
        x *= scale;
    }
}

template <size_t N>
double dot(const std::array<double, N>& a, const std::array<double, N>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < N; ++i) {
        sum += a[i] * b[i];
    }
    return sum;
}

// The three cosines (features are unit length).
std::array<double, 3> cosines(const BeatFeature& a, const BeatFeature& b) {
    return {dot(a.chroma, b.chroma), dot(a.timbre, b.timbre), dot(a.rhythm, b.rhythm)};
}

// The mean of the three cosines.
double similarity(const BeatFeature& a, const BeatFeature& b) {
    const std::array<double, 3> c = cosines(a, b);
    return (c[0] + c[1] + c[2]) / 3.0;
}

BeatFeature featureOf(const DecodedMp3& music, const TrackProfile& profile, int beat) {
    BeatFeature f;
    const double from = beatToSeconds(beat), to = beatToSeconds(beat + 1);
    const size_t frames = std::min(music.left.size(), music.right.size());
    // Both ends are clamped to the shorter channel, so a beat past the end of the audio becomes an
    // empty span.
    const size_t a = std::min(frames, size_t(std::lround(from * double(music.rate))));
    const size_t b = std::min(frames, size_t(std::lround(to * double(music.rate))));
    const PowerSpectrum s = welchSpectrum(music.left.data(), music.right.data(), a, b, int(music.rate));
    // Without a spectrum the whole feature stays zero, rhythm included, and the beat is like no
    // other.
    if (s.power.empty()) {
        return f;
    }
    f.chroma = pitchClasses(s);
    for (size_t i = 0; i < f.timbre.size(); ++i) {
        // The bands lie a third of an octave apart from 50 Hz: i = 3 is at 100 Hz and i = 23 near
        // 10159 Hz. Dividing by 20 turns decibels into amplitude, so -20 dB becomes 0.1.
        f.timbre[i] = std::pow(10.0, thirdOctaveDb(s, 50.0 * std::pow(2.0, double(i) / 3.0)) / 20.0);
    }
    const double blockSeconds = double(TrackProfile::kBlockFrames) / profile.rate;
    for (int slot = 0; slot < 4; ++slot) {
        // A slot is a quarter of a beat. Its end is rounded from the same beat position as the
        // next slot's start, so no block is counted twice or left out between them.
        const long first = std::lround(beatToSeconds(beat + slot * 0.25) / blockSeconds);
        const long last = std::lround(beatToSeconds(beat + (slot + 1) * 0.25) / blockSeconds);
        for (long i = std::max(first, 0L); i < last && i < long(profile.blocks.size()); ++i) {
            for (int band = 0; band < 4; ++band) {
                // Four bands per slot: slot 2, band 1 goes to index 9.
                f.rhythm[size_t(slot * 4 + band)] += profile.blocks[size_t(i)].band[band];
            }
        }
    }
    for (double& x : f.rhythm) {
        // Narrows the gap between strong and weak cells before scaling: 100 and 1 become 10 and 1.
        x = std::sqrt(x);
    }
    normalise(f.chroma);
    normalise(f.timbre);
    normalise(f.rhythm);
    return f;
}

// Covers the beats from "from" up to but not including "to". The sums are not divided by the
// number of beats, because normalising removes any common factor.
BeatFeature meanOf(const std::vector<BeatFeature>& beats, int from, int to) {
    BeatFeature m;
    for (int k = from; k < to; ++k) {
        for (size_t i = 0; i < 12; ++i) m.chroma[i] += beats[size_t(k)].chroma[i];
        for (size_t i = 0; i < 24; ++i) m.timbre[i] += beats[size_t(k)].timbre[i];
        for (size_t i = 0; i < 16; ++i) m.rhythm[i] += beats[size_t(k)].rhythm[i];
    }
    normalise(m.chroma);
    normalise(m.timbre);
    normalise(m.rhythm);
    return m;
}

} // namespace

BeatLikeness beatLikeness(const DecodedMp3& music, const TrackProfile& profile) {
    BeatLikeness out;
    // The first beat after the last section, which is also the number of beats in the track.
    const int total = sectionFirstBeat(kMusicSectionCount);
    std::vector<BeatFeature> beats;
    std::vector<int> sectionOf;
    beats.reserve(size_t(total));
    for (int s = 0; s < kMusicSectionCount; ++s) {
        for (int k = 0; k < kMusicSections[s].beats; ++k) {
            beats.push_back(featureOf(music, profile, sectionFirstBeat(s) + k));
            sectionOf.push_back(s);
        }
    }
    // Means per section and per pair of sections, then over those, so long
    // sections do not outweigh short ones.
    std::vector<std::array<double, 3>> sum(size_t(kMusicSectionCount * kMusicSectionCount));
    std::vector<double> count(sum.size(), 0.0);
    for (int a = 0; a < total; ++a) {
        for (int b = a + 1; b < total; ++b) {
            // Since b comes after a and sections are in order, the row is never a later section
            // than the column; only that half of the table is filled.
            const size_t at = size_t(sectionOf[size_t(a)] * kMusicSectionCount + sectionOf[size_t(b)]);
            const std::array<double, 3> c = cosines(beats[size_t(a)], beats[size_t(b)]);
            for (size_t i = 0; i < 3; ++i) {
                sum[at][i] += c[i];
            }
            count[at] += 1.0;
        }
    }
    // Divides by the count, so call it only for cells that have pairs.
    auto mean = [&](size_t at) { return (sum[at][0] + sum[at][1] + sum[at][2]) / 3.0 / count[at]; };
    out.sections.assign(size_t(kMusicSectionCount), SectionLikeness{});
    for (int a = 0; a < kMusicSectionCount; ++a) {
        SectionLikeness& x = out.sections[size_t(a)];
        int others = 0;
        for (int b = 0; b < kMusicSectionCount; ++b) {
            // Puts the earlier section first to hit the filled half: sections 3 and 1 are looked
            // up in row 1, column 3.
            const size_t at = size_t(std::min(a, b) * kMusicSectionCount + std::max(a, b));
            // A section of a single beat has no pair within itself, so its own cell is empty.
            if (count[at] == 0.0) {
                continue;
            }
            std::array<double, 3>& to = a == b ? x.within : x.between;
            for (size_t i = 0; i < 3; ++i) {
                to[i] += sum[at][i] / count[at];
            }
            others += a == b ? 0 : 1;
        }
        for (double& v : x.between) {
            // The 1 avoids dividing by zero when there is no other section to compare with.
            v /= std::max(others, 1);
        }
        x.rhythm = meanOf(beats, sectionFirstBeat(a), sectionFirstBeat(a + 1)).rhythm;
    }
    double within = 0.0, between = 0.0;
    int withinCount = 0, betweenCount = 0;
    for (int a = 0; a < kMusicSectionCount; ++a) {
        // Starts at a so that each pair of sections counts once in the overall means.
        for (int b = a; b < kMusicSectionCount; ++b) {
            const size_t at = size_t(a * kMusicSectionCount + b);
            if (count[at] == 0.0) {
                continue;
            }
            if (a == b) {
                within += mean(at);
                ++withinCount;
            } else {
                between += mean(at);
                ++betweenCount;
            }
        }
    }
    out.meanWithin = withinCount ? within / withinCount : 0.0;
    out.meanBetween = betweenCount ? between / betweenCount : 0.0;

    out.novelty.assign(size_t(total), 0.0);
    std::vector<double> all;
    // Needs four beats on either side. The positions nearer the ends keep 0 and stay out of "all",
    // so they do not affect the ranks.
    for (int k = 4; k + 4 <= total; ++k) {
        // Two windows with the same mean features give 0.
        out.novelty[size_t(k)] = 1.0 - similarity(meanOf(beats, k - 4, k), meanOf(beats, k, k + 4));
        all.push_back(out.novelty[size_t(k)]);
    }
    out.partStartRank.assign(size_t(kMusicSectionCount), 0.0);
    // Section 0 has no music before it, so its rank stays 0.
    for (int s = 1; s < kMusicSectionCount; ++s) {
        const double n = out.novelty[size_t(sectionFirstBeat(s))];
        // Counts only strictly lower values, so ties do not raise the rank: 90 lower out of 100
        // gives 0.9.
        const double below = double(std::count_if(all.begin(), all.end(), [n](double x) { return x < n; }));
        out.partStartRank[size_t(s)] = all.empty() ? 0.0 : below / double(all.size());
    }
    return out;
}

} // namespace orv::audiogen
