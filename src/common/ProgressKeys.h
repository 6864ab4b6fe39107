// Every key the game keeps in the preference store, in one place: its name, its kind and how it
// is used. Keys that take a level number are built by the helpers here (the number in decimal,
// no leading zeros, no separator: levelStars(7) is "levelStars_7"), never by hand.
#pragma once
#include <string>
#include <vector>

#include "common/TagsAndKeys.h"

class ProgressKeys {
public:
    // Plain keys.
    static constexpr const char* COIN_SAVE = TagsAndKeys::COIN_SAVE;        // int: coin balance
    static constexpr const char* HIGH_SCORE = TagsAndKeys::HIGH_SCORE;      // int: best endless points
    static constexpr const char* FIRST_ENDLESS = "first_endless";          // existence: first-endless event sent
    static constexpr const char* BEST_ENDLESS_COINS = "bestEndlessCoins";  // int: most coins taken in one endless run
    static constexpr const char* BEST_ENDLESS_ACCURACY = "bestEndlessAccuracy";  // int 0..1000: best endless accuracy, tenths of a percent
    static constexpr const char* TUTORIAL_LOADED = "TutorialLoaded";       // existence (1): level scene opened once
    static constexpr const char* MUTED_GAME = TagsAndKeys::MUTED_GAME;      // int: 1 = sound off
    static constexpr const char* CAR_DATA = TagsAndKeys::CAR_DATA;          // string: car ownership record (JSON)
    static constexpr const char* CAR_ID = "CarId";                         // int: car in use
    static constexpr const char* DAILY_REWARD = TagsAndKeys::DAILY_REWARD;  // string: date of the last claim
    static constexpr const char* DAILY_REWARD_DAY = TagsAndKeys::DAILY_REWARD_DAY;  // int: days of the 5-day cycle
    static constexpr const char* MAX_LEVEL = "max_level";                  // int: highest level reached
    static constexpr const char* NO_ADS = "NoAds";                         // existence (1): interstitials off for good
    static constexpr const char* RELEASE_MEDIANS = "releaseMediansMs";     // string: the last five tight runs' median release errors, "3.5,-1.0,..."
    // The country lookup's field holds the key's name; this is its value unless the scene sets another.
    static constexpr const char* COUNTRY_OF_DEVICE = "CountryOfDevice";    // string: device country code

    // Prefixes of the per-level keys.
    static constexpr const char* LEVEL_STARS = TagsAndKeys::LEVEL_STARS;    // int 0..3: most stars on level N
    static constexpr const char* FIRST_WIN_LEVEL = "first_win_level_";     // existence: a result of N was saved
    static constexpr const char* LEVEL_UNLOCK = "levelUnlock_";            // existence: level N is unlocked
    static constexpr const char* HAS_DOWNLOAD = TagsAndKeys::HAS_DOWNLOAD;  // existence: N's song downloaded
    static constexpr const char* BEST_ACCURACY = "bestAccuracy_";         // int 0..1000: best release accuracy on N, in tenths of a percent
    static constexpr const char* BEST_COMBO = "bestCombo_";               // int: longest run of good-or-better releases on N
    // Prefix of the per-device keys: + the sound output device's name.
    static constexpr const char* OFFSET_FOR_DEVICE = "audioOffsetMs_";     // string: that device's audio offset in ms, "14.0"

    static std::string levelStars(int level);
    static std::string firstWinLevel(int level);
    static std::string levelUnlock(int level);
    static std::string hasDownload(int level);
    static std::string bestAccuracy(int level);
    static std::string bestCombo(int level);
    // prefix + level in decimal without leading zeros.
    static std::string perLevel(const char* prefix, int level);

    enum class Kind { Int, String, Existence };

    struct Entry {
        const char* name;  // the key, or the prefix when perLevel
        Kind kind;
        bool perLevel;
    };

    // The whole catalogue, in the order above.
    static const std::vector<Entry>& catalogue();
};
