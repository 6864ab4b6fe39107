/*
 * Reads and raises the highest level reached: at current level 3 a stored 3 becomes 4, while at
 * level 2 it stays.
 */
#include "run/UserData.h"

#include "engine/PreferenceStore.h"
#include "frontend/RunChoice.h"

void UserData::LevelUp(engine::World& world) {
    auto& store = engine::PreferenceStore::get();
    const int64_t next = static_cast<int64_t>(RunChoice::of(world).currentLevel) + 1;
    if (store.getInt(latestLevel) < next) store.setInt(latestLevel, next);
}

int UserData::GetLatestLevel() { return static_cast<int>(engine::PreferenceStore::get().getInt(latestLevel)); }
