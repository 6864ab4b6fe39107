// The player's level progress: the highest level reached, kept in the preference store under
// latestLevel, and the name of the per-level unlock key. The current level itself is the world's
// (RunChoice: 1 at every launch).
#pragma once
#include <string>

#include "common/Singleton.h"

class UserData : public Singleton<UserData> {
public:
    static inline const std::string latestLevel = "max_level";
    static inline const std::string levelUnlock = "levelUnlock_";

    // Raises the stored highest level to the world's current level + 1 when it is below that.
    static void LevelUp(engine::World& world);
    // The stored highest level (0 when never raised).
    static int GetLatestLevel();
};
