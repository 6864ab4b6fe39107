/*
 * Builds the per-level preference keys and lists every key with its kind. The level helpers share
 * one joining function, so their keys differ only in the prefix. The catalogue is a hand-written
 * table that nothing ties to the constants, so a new key needs its own row.
 */
#include "common/ProgressKeys.h"

std::string ProgressKeys::perLevel(const char* prefix, int level) { return prefix + std::to_string(level); }

std::string ProgressKeys::levelStars(int level) { return perLevel(LEVEL_STARS, level); }
std::string ProgressKeys::firstWinLevel(int level) { return perLevel(FIRST_WIN_LEVEL, level); }
std::string ProgressKeys::levelUnlock(int level) { return perLevel(LEVEL_UNLOCK, level); }
std::string ProgressKeys::hasDownload(int level) { return perLevel(HAS_DOWNLOAD, level); }
std::string ProgressKeys::bestAccuracy(int level) { return perLevel(BEST_ACCURACY, level); }
std::string ProgressKeys::bestCombo(int level) { return perLevel(BEST_COMBO, level); }

// Built on the first call and shared by later ones, so the returned reference stays valid between
// calls.
const std::vector<ProgressKeys::Entry>& ProgressKeys::catalogue() {
    // A true flag means the name is a prefix. For OFFSET_FOR_DEVICE a device name follows it, not
    // a level number.
    static const std::vector<Entry> entries = {
        {COIN_SAVE, Kind::Int, false},
        {HIGH_SCORE, Kind::Int, false},
        {FIRST_ENDLESS, Kind::Existence, false},
        {BEST_ENDLESS_COINS, Kind::Int, false},
        {BEST_ENDLESS_ACCURACY, Kind::Int, false},
        {TUTORIAL_LOADED, Kind::Existence, false},
        {MUTED_GAME, Kind::Int, false},
        {CAR_DATA, Kind::String, false},
        {CAR_ID, Kind::Int, false},
        {DAILY_REWARD, Kind::String, false},
        {DAILY_REWARD_DAY, Kind::Int, false},
        {MAX_LEVEL, Kind::Int, false},
        {NO_ADS, Kind::Existence, false},
        {RELEASE_MEDIANS, Kind::String, false},
        {COUNTRY_OF_DEVICE, Kind::String, false},
        {LEVEL_STARS, Kind::Int, true},
        {FIRST_WIN_LEVEL, Kind::Existence, true},
        {LEVEL_UNLOCK, Kind::Existence, true},
        {HAS_DOWNLOAD, Kind::Existence, true},
        {BEST_ACCURACY, Kind::Int, true},
        {BEST_COMBO, Kind::Int, true},
        {OFFSET_FOR_DEVICE, Kind::String, true},
    };
    return entries;
}
