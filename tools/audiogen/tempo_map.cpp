// The gliding tempo map; see tempo_map.h.
#include "tempo_map.h"

#include "music_plan.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orv::audiogen {

namespace {

// Bounds of the beat length (160 and 140 BPM, a hair inside).
constexpr double kShortestBeat = 60.0 / 159.6;
constexpr double kLongestBeat = 60.0 / 140.4;
constexpr double kTypicalBeat = 0.4;

// Solves for the free beat times that minimise
//   sum_k w[k] (t[k+2] - 2 t[k+1] + t[k])^2 + sum_k mu[k] (t[k+1] - t[k] - kTypicalBeat)^2
// (weighted changes of beat length, plus a pull towards 150 BPM where a beat
// strays out of bounds) with the section starts held fixed. The normal
// equations are banded (two off-diagonals), so plain elimination is exact
// and linear in the number of beats.
void solve(std::vector<double>& t, const std::vector<bool>& fixed, const std::vector<double>& w,
           const std::vector<double>& mu) {
    const int beats = int(t.size()) - 1;
    std::vector<int> var(t.size(), -1);
    int free = 0;
    for (size_t j = 0; j < t.size(); ++j) {
        if (!fixed[j]) {
            var[j] = free++;
        }
    }
    std::vector<std::array<double, 5>> h(size_t(free), std::array<double, 5>{});
    std::vector<double> rhs(size_t(free), 0.0);
    auto addTerm = [&](int first, const double* c, int n, double constant, double weight) {
        double known = constant;
        for (int a = 0; a < n; ++a) {
            if (var[size_t(first + a)] < 0) {
                known += c[a] * t[size_t(first + a)];
            }
        }
        for (int a = 0; a < n; ++a) {
            const int va = var[size_t(first + a)];
            if (va < 0) {
                continue;
            }
            rhs[size_t(va)] -= weight * c[a] * known;
            for (int b = 0; b < n; ++b) {
                const int vb = var[size_t(first + b)];
                if (vb >= 0) {
                    h[size_t(va)][size_t(vb - va + 2)] += weight * c[a] * c[b];
                }
            }
        }
    };
    static constexpr double kSecond[3] = {1.0, -2.0, 1.0};
    static constexpr double kFirst[2] = {-1.0, 1.0};
    for (int k = 0; k + 2 <= beats; ++k) {
        addTerm(k, kSecond, 3, 0.0, w[size_t(k)]);
    }
    for (int k = 0; k < beats; ++k) {
        if (mu[size_t(k)] > 0.0) {
            addTerm(k, kFirst, 2, -kTypicalBeat, mu[size_t(k)]);
        }
    }
    for (int i = 0; i < free; ++i) {
        for (int r = i + 1; r <= std::min(free - 1, i + 2); ++r) {
            const double f = h[size_t(r)][size_t(i - r + 2)] / h[size_t(i)][2];
            for (int c = i; c <= std::min(free - 1, i + 2); ++c) {
                h[size_t(r)][size_t(c - r + 2)] -= f * h[size_t(i)][size_t(c - i + 2)];
            }
            rhs[size_t(r)] -= f * rhs[size_t(i)];
        }
    }
    std::vector<double> x(size_t(free), 0.0);
    for (int i = free - 1; i >= 0; --i) {
        double s = rhs[size_t(i)];
        for (int c = i + 1; c <= std::min(free - 1, i + 2); ++c) {
            s -= h[size_t(i)][size_t(c - i + 2)] * x[size_t(c)];
        }
        x[size_t(i)] = s / h[size_t(i)][2];
    }
    for (size_t j = 0; j < t.size(); ++j) {
        if (var[j] >= 0) {
            t[j] = x[size_t(var[j])];
        }
    }
}

std::vector<double> computeBeatTimes() {
    const int beats = sectionFirstBeat(kMusicSectionCount);
    std::vector<double> t(size_t(beats) + 1, 0.0);
    std::vector<bool> fixed(t.size(), false);
    for (int s = 0; s <= kMusicSectionCount; ++s) {
        const int at = sectionFirstBeat(s);
        fixed[size_t(at)] = true;
        t[size_t(at)] = (s < kMusicSectionCount ? kMusicSections[s].startMs : kMusicEndMs) / 1000.0;
    }
    // Least squares spreads a change evenly but lets the largest step stand
    // out; reweighting the steps by their size a number of times drives the
    // solution towards the smallest largest step.
    std::vector<double> w(size_t(beats), 1.0), mu(size_t(beats), 0.0);
    constexpr int kRounds = 80;
    for (int round = 0; round < kRounds; ++round) {
        solve(t, fixed, w, mu);
        double top = 0.0;
        for (int k = 0; k < beats; ++k) {
            const double length = t[size_t(k) + 1] - t[size_t(k)];
            if (length > kLongestBeat || length < kShortestBeat) {
                mu[size_t(k)] = mu[size_t(k)] * 1.5 + 0.01;
            }
            if (k + 2 <= beats) {
                const double step = std::fabs((t[size_t(k) + 2] - 2.0 * t[size_t(k) + 1] + t[size_t(k)]) / length);
                w[size_t(k)] = std::max(w[size_t(k)] * (step / 0.005 + 0.05), 1e-6);
                top = std::max(top, w[size_t(k)]);
            }
        }
        for (double& x : w) {
            x /= top;
        }
    }
    return t;
}

} // namespace

const std::vector<double>& beatTimes() {
    static const std::vector<double> times = computeBeatTimes();
    return times;
}

double beatToSeconds(double beat) {
    const std::vector<double>& t = beatTimes();
    const int last = int(t.size()) - 1;
    if (beat <= 0.0) {
        return t[0] + beat * (t[1] - t[0]);
    }
    if (beat >= last) {
        return t[size_t(last)] + (beat - last) * (t[size_t(last)] - t[size_t(last) - 1]);
    }
    const int i = int(beat);
    return t[size_t(i)] + (beat - i) * (t[size_t(i) + 1] - t[size_t(i)]);
}

double secondsToBeat(double seconds) {
    const std::vector<double>& t = beatTimes();
    const int last = int(t.size()) - 1;
    if (seconds <= t[0]) {
        return (seconds - t[0]) / (t[1] - t[0]);
    }
    if (seconds >= t[size_t(last)]) {
        return last + (seconds - t[size_t(last)]) / (t[size_t(last)] - t[size_t(last) - 1]);
    }
    const size_t i = size_t(std::upper_bound(t.begin(), t.end(), seconds) - t.begin()) - 1;
    return double(i) + (seconds - t[i]) / (t[i + 1] - t[i]);
}

} // namespace orv::audiogen
