/*
 * Fixes what a store that was never written returns for progress keys, and how the per-level key
 * names are spelled. The first test walks the catalogue against the store of a fresh
 * TestDataFolder, so a key added to the catalogue is covered without touching the test. The second
 * compares built names with literal strings, because a changed spelling would no longer find
 * values saved under the old one.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestDataFolder.h"
#include "common/ProgressKeys.h"

// A fresh install: no coins, no stars, no high score, sound on, and no key of the catalogue set.
TEST(ProgressKeys, FreshInstallReadsTheAbsentValues) {
    TestDataFolder data;
    auto& store = data.store();
    EXPECT_EQ(store.getInt(ProgressKeys::COIN_SAVE), 0);
    EXPECT_EQ(store.getInt(ProgressKeys::HIGH_SCORE), 0);
    EXPECT_EQ(store.getInt(ProgressKeys::MUTED_GAME), 0);
    for (int level = 1; level <= 40; ++level) EXPECT_EQ(store.getInt(ProgressKeys::levelStars(level)), 0);
    std::set<std::string> names;
    for (const auto& key : ProgressKeys::catalogue()) {
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(key.name).second) << "listed twice: " << key.name;
        // A per-level entry is no whole key by itself, so level 1 is used to build one that can be
        // looked up.
        std::string name = key.perLevel ? ProgressKeys::perLevel(key.name, 1) : key.name;
        EXPECT_FALSE(store.hasKey(name)) << name;
        if (key.kind == ProgressKeys::Kind::String) EXPECT_EQ(store.getString(name), "") << name;
        else EXPECT_EQ(store.getInt(name), 0) << name;
    }
}

TEST(ProgressKeys, LevelKeysAreDecimalWithoutLeadingZerosOrSeparator) {
    const struct {
        std::string got, want;
    } cases[] = {
        {ProgressKeys::levelStars(7), "levelStars_7"},
        {ProgressKeys::levelStars(10), "levelStars_10"},
        {ProgressKeys::firstWinLevel(1), "first_win_level_1"},
        {ProgressKeys::levelUnlock(5), "levelUnlock_5"},
        {ProgressKeys::hasDownload(120), "hasDownload_120"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}
