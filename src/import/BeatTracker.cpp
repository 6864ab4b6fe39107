#include "import/BeatTracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "import/AttackFinder.h"
#include "import/ImportProgress.h"

namespace import {
namespace {

struct TempoDeleter {
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
struct VectorDeleter {
    void operator()(fvec_t* v) const { del_fvec(v); }
};

constexpr uint_t kWindow = 1024, kHop = 512;

std::vector<double> aubioBeats(const MonoSong& song, ImportProgress* progress, double from, double to) {
    std::unique_ptr<aubio_tempo_t, TempoDeleter> tempo(
        new_aubio_tempo("default", kWindow, kHop, static_cast<uint_t>(song.rate)));
    std::unique_ptr<fvec_t, VectorDeleter> in(new_fvec(kHop)), out(new_fvec(1));
    if (!tempo || !in || !out) return {};
    std::vector<double> beats;
    const size_t n = song.samples.size();
    for (size_t at = 0; at < n; at += kHop) {
        for (uint_t i = 0; i < kHop; ++i) in->data[i] = at + i < n ? song.samples[at + i] : 0.0f;
        aubio_tempo_do(tempo.get(), in.get(), out.get());
        if (out->data[0] != 0) {
            const double t = aubio_tempo_get_last_s(tempo.get());
            if (t >= 0 && (beats.empty() || t > beats.back() + 0.05)) beats.push_back(t);
        }
        if (progress && (at / kHop) % 512 == 0) progress->report(from + (to - from) * static_cast<double>(at) / static_cast<double>(n));
    }
    return beats;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The beat period around beat i: the median of the intervals near it, each taken as the whole
// number of song periods it is nearest (a tracker gone half-time for a while gives intervals of
// two), so a stretch at another multiple of the tempo still reads at the song's own.
double localPeriod(const std::vector<double>& beats, size_t i, double songPeriod) {
    std::vector<double> intervals;
    const size_t lo = i >= 8 ? i - 8 : 0, hi = std::min(beats.size() - 1, i + 8);
    for (size_t k = lo; k < hi; ++k) {
        const double gap = beats[k + 1] - beats[k];
        intervals.push_back(gap / std::max(1.0, std::round(gap / songPeriod)));
    }
    return median(intervals);
}

double medianInterval(const std::vector<double>& beats) {
    std::vector<double> intervals;
    for (size_t k = 1; k < beats.size(); ++k) intervals.push_back(beats[k] - beats[k - 1]);
    return median(intervals);
}

// Lines guessed beats up with the song's swells. Each guess may move up to three quarters of a
// period either side (a tracker half a period off still has the beat within reach); the path
// through the moves that wins scores the swells it lands on and pays for every interval that
// strays from the local period (Viterbi over the guesses). A tracker whose tempo runs a little fast
// or slow for a while gains or loses a beat on the song: the path may pass over a guess, or step
// two periods with a beat between, each at a price, rather than slide off the beats to keep them.
// The tracker's beats lag or lead a drifting tempo by tens of ms and lock onto the off-beats or
// sixteenths where a hat is loud; this grid keeps to the phase the song swells on most (kick and
// snare) and leaves it only where the song clearly does.
std::vector<double> alignToAttacks(const std::vector<double>& guesses, const std::vector<float>& strengthPerMs) {
    constexpr double kStep = 0.002, kStrayCost = 100, kSkipCost = 3;
    const size_t n = guesses.size();
    if (n == 0) return {};
    auto strengthAt = [&](double t) {
        const long k = std::lround(t * 1000);
        float best = 0;
        for (long j = k - 1; j <= k + 1; ++j)
            if (j >= 0 && j < static_cast<long>(strengthPerMs.size())) best = std::max(best, strengthPerMs[static_cast<size_t>(j)]);
        return static_cast<double>(best);
    };
    std::vector<double> periods(n);
    const double songPeriod = medianInterval(guesses);
    for (size_t i = 0; i < n; ++i) periods[i] = localPeriod(guesses, i, songPeriod);
    struct Step {
        int guess = -1, candidate = -1;  // where the path came from
        bool between = false;            // with a beat between (two periods)
    };
    std::vector<std::vector<double>> times(n), score(n);
    std::vector<std::vector<Step>> from(n);
    for (size_t i = 0; i < n; ++i) {
        const double reach = 0.75 * periods[i], period = periods[i];
        for (double o = -reach; o <= reach + 1e-9; o += kStep) times[i].push_back(guesses[i] + o);
        score[i].assign(times[i].size(), 0);
        from[i].assign(times[i].size(), Step{});
        for (size_t c = 0; c < times[i].size(); ++c) {
            const double t = times[i][c];
            double best = i == 0 ? 0 : -1e300;
            Step arg;
            // From guess j (i - 1, or i - 2 passing over one), by one period or by two.
            for (size_t back = 1; back <= 2 && back <= i; ++back) {
                const size_t j = i - back;
                // Guesses far apart (the song fell silent between) are not held to one tempo.
                if (guesses[i] - guesses[j] > 2.5 * back * period) {
                    const auto top = std::max_element(score[j].begin(), score[j].end());
                    if (*top > best) best = *top, arg = {static_cast<int>(j), static_cast<int>(top - score[j].begin()), false};
                    continue;
                }
                for (int beats = 1; beats <= 2; ++beats) {
                    const double price = (back == 2 ? kSkipCost : 0) + (beats == 2 ? kSkipCost : 0);
                    const std::vector<double>& earlier = times[j];
                    auto p = static_cast<size_t>(std::lower_bound(earlier.begin(), earlier.end(), t - (beats + 0.6) * period) - earlier.begin());
                    const auto stop = static_cast<size_t>(std::upper_bound(earlier.begin(), earlier.end(), t - (beats - 0.4) * period) - earlier.begin());
                    for (; p < stop; ++p) {
                        const double stray = std::log((t - earlier[p]) / (beats * period));
                        const double v = score[j][p] - kStrayCost * stray * stray - price;
                        if (v > best) best = v, arg = {static_cast<int>(j), static_cast<int>(p), beats == 2};
                    }
                }
            }
            score[i][c] = best + strengthAt(t);
            from[i][c] = arg;
        }
    }
    std::vector<double> out;
    int i = static_cast<int>(n - 1);
    int c = static_cast<int>(std::max_element(score[n - 1].begin(), score[n - 1].end()) - score[n - 1].begin());
    while (i >= 0 && c >= 0) {
        const double t = times[static_cast<size_t>(i)][static_cast<size_t>(c)];
        out.push_back(t);
        const Step s = from[static_cast<size_t>(i)][static_cast<size_t>(c)];
        if (s.guess >= 0 && s.between) out.push_back((t + times[static_cast<size_t>(s.guess)][static_cast<size_t>(s.candidate)]) / 2);
        i = s.guess, c = s.candidate;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

TrackedBeats trackBeats(const MonoSong& song, ImportProgress* progress, double from, double to) {
    TrackedBeats out;
    const double mid = from + 0.8 * (to - from);
    const std::vector<double> raw = aubioBeats(song, progress, from, mid);
    out.trackerBeats = static_cast<int>(raw.size());
    if (raw.size() < 4) return out;

    // Candidates: the tracker's beats with those it skipped (an interval of about m periods gets
    // m - 1 between), then the beats before its first and after its last at the local period.
    const double songPeriod = medianInterval(raw);
    std::vector<double> tracked;
    for (size_t i = 0; i < raw.size(); ++i) {
        tracked.push_back(raw[i]);
        if (i + 1 == raw.size()) break;
        const double p = localPeriod(raw, i, songPeriod), gap = raw[i + 1] - raw[i];
        const double m = std::round(gap / p);
        if (m >= 2 && m <= 16 && std::fabs(gap - m * p) < 0.15 * p)
            for (int k = 1; k < static_cast<int>(m); ++k) tracked.push_back(raw[i] + gap * k / m);
    }
    std::vector<double> lead, tail;  // each from the tracked beats outwards
    const double p0 = localPeriod(raw, 0, songPeriod), pn = localPeriod(raw, raw.size() - 1, songPeriod), end = song.seconds();
    for (double t = raw.front() - p0; t > 0.01 && p0 > 0; t -= p0) lead.push_back(t);
    for (double t = raw.back() + pn; t < end - 0.01 && pn > 0; t += pn) tail.push_back(t);

    // All the guesses in time order, lined up with the song's attacks as one grid, then each onto
    // its attack. Outwards, the guesses stop at the second miss in a row: there the song has no
    // beat (an opening or an ending without one).
    const AttackFinder attacks(song.samples, song.rate);
    std::vector<double> guesses(lead.rbegin(), lead.rend());
    guesses.insert(guesses.end(), tracked.begin(), tracked.end());
    guesses.insert(guesses.end(), tail.begin(), tail.end());
    const std::vector<float> swells = attacks.strengthPerMs();
    const std::vector<double> aligned = alignToAttacks(guesses, swells);
    if (progress) progress->report(mid + 0.5 * (to - mid));
    std::vector<std::optional<Attack>> found(aligned.size());
    for (size_t i = 0; i < aligned.size(); ++i) found[i] = attacks.nearest(aligned[i], kAttackReach);
    std::vector<double> onAttacks;
    auto take = [&](size_t i) {
        if (found[i]) onAttacks.push_back(found[i]->seconds);
        else ++out.withoutAttack;
    };
    auto outwards = [&](long first, long stop, long step) {
        int misses = 0;
        for (long i = first; i != stop && misses < 2; i += step) {
            misses = found[static_cast<size_t>(i)] ? 0 : misses + 1;
            take(static_cast<size_t>(i));
        }
    };
    // The guesses' own lead and tail, now on the song's beats: those before the tracker's first beat
    // and after its last.
    const auto firstIn = std::lower_bound(aligned.begin(), aligned.end(), tracked.front() - 0.25 * p0);
    const auto lastIn = std::upper_bound(aligned.begin(), aligned.end(), tracked.back() + 0.25 * pn);
    const long leadEnd = firstIn - aligned.begin(), tailStart = lastIn - aligned.begin();
    outwards(leadEnd - 1, -1, -1);
    for (long i = leadEnd; i < tailStart; ++i) take(static_cast<size_t>(i));
    outwards(tailStart, static_cast<long>(aligned.size()), 1);
    std::sort(onAttacks.begin(), onAttacks.end());
    for (double t : onAttacks)
        // Two guesses may find the same attack: one beat.
        if (out.beats.empty() || t > out.beats.back() + 0.1) out.beats.push_back(t);
    std::vector<double> intervals;
    for (size_t i = 1; i < out.beats.size(); ++i) intervals.push_back(out.beats[i] - out.beats[i - 1]);
    const double p = median(intervals);
    out.bpm = p > 0 ? 60.0 / p : 0;
    return out;
}

}  // namespace import
