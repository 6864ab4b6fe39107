/*
 * Checks that engine::Random repeats its sequence for a given seed, keeps range(n) between 0 and n
 * - 1 with a near-even spread, and can take its seed from the settings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Random.h"
#include "engine/Settings.h"

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    engine::Random a(2024), b(2024), c(2025);
    std::vector<int> first, again, other;
    for (int i = 0; i < 50; ++i) {
        first.push_back(a.range(1000));
        again.push_back(b.range(1000));
        other.push_back(c.range(1000));
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    a.seed(2024);
    EXPECT_EQ(a.range(1000), first[0]);
}

TEST(Random, RangeStaysInBoundsAndCoversEveryValue) {
    engine::Random r(7);
    for (int n : {0, -3}) EXPECT_EQ(r.range(n), 0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(1), 0);
    std::vector<int> counts(7);
    const int draws = 70000;
    for (int i = 0; i < draws; ++i) {
        int v = r.range(7);
        // ASSERT, not EXPECT: a value outside 0 to 6 must end the test before it indexes counts.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        ++counts[v];
    }
    // 70000 / 7 gives 10000 expected per value, so a count may be off by 1000.
    for (int c : counts) EXPECT_NEAR(c, draws / 7, draws / 7 / 10);  // within 10% of uniform
    int big = r.range(2147483647);
    EXPECT_GE(big, 0);
}

TEST(Random, SeedSettingMakesRunsRepeatable) {
    engine::Settings settings;
    settings.set("random.seed", "99");
    engine::Random r(1);
    // r started from seed 1, so matching a fresh Random(99) shows the setting replaced that seed.
    r.seedFromSettings(settings);
    engine::Random expected(99);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.range(100), expected.range(100));
    settings.set("random.seed", "not a number");
    EXPECT_THROW(r.seedFromSettings(settings), engine::SettingsError);
}
