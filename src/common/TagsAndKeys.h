// The game's shared string constants: the tags that road and car objects carry, and the names of
// the preference keys that have one. Every comparison with a tag and every use of these keys goes
// through these names, so a typo cannot split one key into two.
#pragma once

class TagsAndKeys {
public:
    // Tags.
    static constexpr const char* END_SECTION = "endSection";      // first piece of a speed-up section
    static constexpr const char* BEGIN_SECTION = "beginSection";  // last piece of a speed-up section
    static constexpr const char* WALL = "wall";                   // straights
    static constexpr const char* CURVEWALL = "curvewall";         // bends
    static constexpr const char* PLAYER = "Player";               // the car
    static constexpr const char* COIN = "coin";
    static constexpr const char* STAR = "star";
    static constexpr const char* CHECK_POINT = "checkPoint";
    static constexpr const char* LEVEL = "level";                 // the road root

    // Preference keys (the prefixes take a level number, see ProgressKeys).
    static constexpr const char* COIN_SAVE = "coinSave";
    static constexpr const char* HIGH_SCORE = "highScore";
    static constexpr const char* LEVEL_STARS = "levelStars_";
    static constexpr const char* HAS_DOWNLOAD = "hasDownload_";
    static constexpr const char* CAR_DATA = "CarData";
    static constexpr const char* MUTED_GAME = "mutedGame";
    static constexpr const char* DAILY_REWARD = "dailyReward";
    static constexpr const char* DAILY_REWARD_DAY = "rewardDay";
};
