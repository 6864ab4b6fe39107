// The road a song's beats get: most beats keep their coins, every bend lies in a gap the coins
// leave, and a faster song gets a road that turns more often.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "import/LevelPlan.h"
#include "track/LayoutText.h"

namespace {

TEST(LevelPlan, AFastSongTurnsMoreAndMostBeatsKeepTheirCoins) {
    std::vector<double> turnsPerMinute;
    for (double bpm : {72.0, 118.0, 172.0}) {
        SCOPED_TRACE(bpm);
        std::vector<double> beats;
        for (double t = 0.5; t < 60; t += 60 / bpm) beats.push_back(t);
        const import::LevelPlan plan = import::planLevel(beats, bpm);
        ASSERT_TRUE(plan.ok()) << plan.error;
        EXPECT_GE(plan.coinShare, import::kMinCoinShare);
        // Every coin is one of the song's beats, in order.
        EXPECT_TRUE(std::includes(beats.begin(), beats.end(), plan.coins.begin(), plan.coins.end()));
        EXPECT_EQ(plan.coins.back(), beats.back());
        EXPECT_EQ(readLayoutTokens(plan.layoutText), plan.tokens);
        int turns = 0;
        for (const std::string& t : plan.tokens) turns += t == "left" || t == "right" || t.find("Opsitive") != std::string::npos || t.find("Circle") != std::string::npos;
        EXPECT_GE(turns, 5) << plan.layoutText;
        turnsPerMinute.push_back(turns * 60 / beats.back());
    }
    // The drum-and-bass tempo against the ballad's.
    EXPECT_GT(turnsPerMinute.back(), 1.5 * turnsPerMinute.front());
}

TEST(LevelPlan, BendsEndOnTheSongsEighthsWhereItsTempoDrifts) {
    // A band drifting 2% either way over 40 s: a grid of one period is off its eighths by far more
    // than a release's window within a bar or two, so only the song's own eighths will do.
    struct Case {
        double bpm;
        bool steady;
    };
    for (const Case c : {Case{120, false}, Case{124, true}, Case{100, false}}) {
        SCOPED_TRACE(testing::Message() << c.bpm << (c.steady ? " steady" : " drifting"));
        std::vector<double> beats;
        for (double t = 0.5; t < 90;) {
            beats.push_back(t);
            t += 60 / (c.bpm * (c.steady ? 1.0 : 1.0 + 0.02 * std::sin(2 * M_PI * t / 40)));
        }
        const import::LevelPlan plan = import::planLevel(beats, c.bpm);
        ASSERT_TRUE(plan.ok()) << plan.error;
        EXPECT_GE(plan.bends, 10);
        // The walk's prediction, counted against the song's eighths as the import measures them.
        EXPECT_GE(plan.walkOnEighths, plan.bends / 2) << plan.walkOnEighths << " of " << plan.bends;
        EXPECT_GE(plan.coinShare, import::kMinCoinShare);
    }
}

TEST(LevelPlan, TheSongsEighthsFollowItsBeats) {
    // A beat dropped (no attack) leaves a gap of two periods: four eighths in it, not two.
    const std::vector<double> e = import::eighthsOf({1.0, 1.5, 2.5, 3.0}, 120);
    const std::vector<double> want{1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
    ASSERT_EQ(e.size(), want.size());
    for (size_t i = 0; i < e.size(); ++i) EXPECT_NEAR(e[i], want[i], 1e-12) << i;
    EXPECT_TRUE(import::nearOneOf(e, 1.27, 0.0225));
    EXPECT_FALSE(import::nearOneOf(e, 1.13, 0.0225));
    EXPECT_FALSE(import::nearOneOf(e, 3.03, 0.0225));
    EXPECT_TRUE(import::nearOneOf(e, 0.98, 0.0225));
}

TEST(LevelPlan, TooFewBeatsGetNoRoad) {
    const import::LevelPlan plan = import::planLevel({1.0, 1.5, 2.0}, 120);
    EXPECT_FALSE(plan.ok());
    EXPECT_NE(plan.error.find("too few beats"), std::string::npos);
}

}  // namespace
