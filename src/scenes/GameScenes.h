// The game's scenes by name, and their registration with a World. The loading screen opens first.
#pragma once
#include "engine/World.h"

namespace scenes {

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kMainScene = "Main";
inline constexpr const char* kTutorialScene = "Tutorial";
// The first scene of the build: what the game opens when it starts.
inline constexpr const char* kFirstScene = kLoadingScene;

// Registers every scene the game has with the world.
void registerGameScenes(engine::World& world);

}  // namespace scenes
