// The road a song's beats get: most beats keep their coins, every bend lies in a gap the coins
// leave, and a faster song gets a road that turns more often.
#include <gtest/gtest.h>

#include <algorithm>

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

TEST(LevelPlan, TooFewBeatsGetNoRoad) {
    const import::LevelPlan plan = import::planLevel({1.0, 1.5, 2.0}, 120);
    EXPECT_FALSE(plan.ok());
    EXPECT_NE(plan.error.find("too few beats"), std::string::npos);
}

}  // namespace
