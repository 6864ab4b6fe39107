/*
 * Fits a least-squares line of song time over wall time, then takes the drift from its slope and
 * the jitter from the distances to it. Reads must be in the order taken, since the time covered is
 * last minus first.
 */
#include "music/ClockSteadiness.h"

#include <algorithm>
#include <cmath>

ClockSteadiness clockSteadiness(const std::vector<ClockRead>& reads) {
    ClockSteadiness out;
    out.reads = static_cast<int>(reads.size());
    if (reads.size() < 2) return out;
    const double n = static_cast<double>(reads.size());
    double mw = 0, ms = 0;
    for (const ClockRead& r : reads) {
        mw += r.wall;
        ms += r.song;
    }
    mw /= n;
    ms /= n;
    double sww = 0, sws = 0;
    for (const ClockRead& r : reads) {
        sww += (r.wall - mw) * (r.wall - mw);
        sws += (r.wall - mw) * (r.song - ms);
    }
    // Equal wall times would divide by zero; slope 1 means no drift.
    const double slope = sww > 0 ? sws / sww : 1;
    out.seconds = reads.back().wall - reads.front().wall;
    // A slope of 1.0001 over 60 seconds is 6 ms gained.
    out.driftMs = (slope - 1) * out.seconds * 1000;
    std::vector<double> off;
    off.reserve(reads.size());
    for (const ClockRead& r : reads) off.push_back(std::fabs(r.song - (ms + slope * (r.wall - mw))) * 1000);
    std::sort(off.begin(), off.end());
    // Nearest rank, counted from one: 50 reads give 50, the largest distance.
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * n));
    out.jitterP99Ms = off[std::clamp<size_t>(rank, 1, off.size()) - 1];
    return out;
}
