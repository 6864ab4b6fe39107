// How steady a song clock runs: drift and jitter from reads against the wall clock.
#include <gtest/gtest.h>

#include <cmath>

#include "music/ClockSteadiness.h"

namespace {

TEST(ClockSteadiness, DriftIsTheSlopesGainAndJitterTheStrayOfSingleReads) {
    struct Case {
        const char* what;
        double rate;       // song seconds per wall second
        double strayMs;    // one read in fifty this far off
        double stepMs;     // reads that move in steps of this (0: smooth)
        double driftMs, jitterMs, tolerance;
    } cases[] = {
        {"exact", 1.0, 0, 0, 0, 0, 1e-6},
        {"gains 1 ms a second", 1.001, 0, 0, 10, 0, 1e-3},
        {"loses 2 ms a second", 0.998, 0, 0, -20, 0, 1e-3},
        {"a stray read in fifty", 1.0, 5, 0, 0, 5, 0.2},
        {"steps of 23.4 ms", 1.0, 0, 23.4, 0, 11.7, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ClockRead> reads;
        for (int i = 0; i < 600; ++i) {
            const double wall = i / 60.0;
            double song = 3 + wall * c.rate;
            if (c.stepMs > 0) song = 3 + std::floor(wall * 1000 / c.stepMs) * c.stepMs / 1000 + c.stepMs / 2000;
            if (c.strayMs > 0 && i % 50 == 7) song += c.strayMs / 1000;
            reads.push_back({wall, song});
        }
        const ClockSteadiness s = clockSteadiness(reads);
        EXPECT_NEAR(s.driftMs, c.driftMs, std::max(c.tolerance, 0.05));
        EXPECT_NEAR(s.jitterP99Ms, c.jitterMs, c.tolerance);
        EXPECT_NEAR(s.seconds, 599 / 60.0, 1e-9);
        EXPECT_EQ(s.reads, 600);
    }
    EXPECT_EQ(clockSteadiness({{1, 1}}).jitterP99Ms, 0);
}

}  // namespace
