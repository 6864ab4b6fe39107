// The current level (in memory only: 1 at every launch) and the names of the two progress keys
// it works with. The highest level reached is kept in the preference store under latestLevel.
#pragma once
#include <string>

#include "common/Singleton.h"

class UserData : public Singleton<UserData> {
public:
    static inline int CurrentLevel = 1;
    static inline std::string latestLevel = "max_level";
    static inline std::string levelUnlock = "levelUnlock_";

    // Raises the stored highest level to CurrentLevel + 1 when it is below that.
    static void LevelUp();
    // The stored highest level (0 when never raised).
    static int GetLatestLevel();
};
