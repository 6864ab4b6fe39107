#include "import/AttackFinder.h"

#include <algorithm>
#include <cmath>

namespace import {

AttackFinder::AttackFinder(const std::vector<float>& samples, int rate) : samples_(samples), rate_(rate) {
    // The song's loud level: the 95th percentile of its change energy in 10 ms stretches.
    const long window = std::max(1L, std::lround(rate_ * 0.010));
    std::vector<double> levels;
    for (long s = 1; s + window < static_cast<long>(samples_.size()); s += window) levels.push_back(energy(s, window));
    if (!levels.empty()) {
        auto at = levels.begin() + static_cast<long>(0.95 * static_cast<double>(levels.size() - 1));
        std::nth_element(levels.begin(), at, levels.end());
        songLevel_ = *at;
    }
}

double AttackFinder::strength(double rise, double level) const {
    return std::log(rise) * std::sqrt(level / std::max(songLevel_, 1e-12));
}

double AttackFinder::energy(long start, long window) const {
    const long n = static_cast<long>(samples_.size());
    double e = 0;
    for (long i = std::max(1L, start); i < std::min(n, start + window); ++i) {
        const double d = samples_[static_cast<size_t>(i)] - samples_[static_cast<size_t>(i - 1)];
        e += d * d;
    }
    return e / static_cast<double>(window);
}

std::vector<float> AttackFinder::strengthPerMs() const {
    // On the signal's own energy, not its change: a kick or a snare then outweighs a bright hat,
    // as it does to the ear that taps along.
    const long ms = std::max(1L, std::lround(rate_ * 0.001));
    const size_t frames = samples_.size() / static_cast<size_t>(ms);
    std::vector<double> e(frames);
    double loud = 0;
    for (size_t k = 0; k < frames; ++k) {
        double sum = 0;
        for (long i = 0; i < ms; ++i) {
            const double x = samples_[k * static_cast<size_t>(ms) + static_cast<size_t>(i)];
            sum += x * x;
        }
        e[k] = sum / static_cast<double>(ms);
        loud = std::max(loud, e[k]);
    }
    std::vector<float> out(frames, 0.0f);
    const double floor = std::max(1e-12, 1e-4 * loud);
    double before = 0, after = 0;  // running sums over the 20 ms before k and the 10 ms from k
    for (size_t j = 0; j < 10 && j < frames; ++j) after += e[j];
    for (size_t k = 0; k < frames; ++k) {
        if (k > 0) {
            before += e[k - 1];
            if (k > 20) before -= e[k - 21];
            after -= e[k - 1];
            if (k + 9 < frames) after += e[k + 9];
        }
        const double b = before / 20, a = after / 10;
        if (a > 2 * b && a >= floor) out[k] = static_cast<float>(std::log(a / std::max(b, floor)) * std::sqrt(a / loud));
    }
    return out;
}

std::optional<Attack> AttackFinder::nearest(double near, double reach) const {
    const long centre = std::lround(near * rate_);
    const long span = std::lround(reach * rate_);
    const long fine = std::max(8L, std::lround(rate_ * 0.0005));   // 0.5 ms: the attack's moment
    const long step = std::max(4L, std::lround(rate_ * 0.00025));  // candidates every 0.25 ms
    const long before = std::lround(rate_ * 0.012), after = std::lround(rate_ * 0.006);
    // Every 0.25 ms from the reach's start: the change energy in the 12 ms before and the 6 ms
    // after. A rise is where after / before peaks.
    const long from = centre - span, to = centre + span;
    if (to < 1 || from >= static_cast<long>(samples_.size())) return std::nullopt;
    struct Candidate {
        long at;
        double rise, level;
    };
    std::vector<Candidate> rises;
    const double floor = std::max(1e-12, 1e-3 * songLevel_);  // 30 dB under the song's loud level
    for (long s = from; s <= to; s += step) {
        const double b = energy(s - before, before), a = energy(s, after);
        rises.push_back({s, a / std::max(b, floor * 0.01), a});
    }
    std::optional<Attack> best;
    double bestScore = 0;
    for (size_t k = 0; k < rises.size(); ++k) {
        const Candidate& c = rises[k];
        const bool peak = (k == 0 || rises[k - 1].rise <= c.rise) && (k + 1 == rises.size() || rises[k + 1].rise < c.rise);
        if (!peak || c.rise < kMinRise || c.level < floor) continue;
        // Nearer attacks win among equals: a third off the score at the reach's edge.
        const double off = std::fabs(static_cast<double>(c.at - centre)) / static_cast<double>(std::max(1L, span));
        const double score = strength(c.rise, c.level) * (1 - off / 3);
        if (score <= bestScore) continue;
        // Its moment: where the fine energy first passes a quarter of the way from before to its
        // peak, searched from a little before the rise.
        const double base = energy(c.at - before, before);
        double peakLevel = 0;
        for (long s = c.at - after; s < c.at + after; s += fine / 4) peakLevel = std::max(peakLevel, energy(s, fine));
        const double threshold = base + 0.25 * (peakLevel - base);
        long start = c.at;
        for (long s = c.at - after; s < c.at + after; ++s)
            if (energy(s, fine) > threshold) {
                start = s;
                break;
            }
        bestScore = score;
        best = Attack{static_cast<double>(start + fine / 2) / rate_, c.rise, c.level};
    }
    if (best && std::fabs(best->seconds - near) > reach) return std::nullopt;
    return best;
}

}  // namespace import
