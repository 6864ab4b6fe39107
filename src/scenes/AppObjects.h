// The application-wide objects every scene brings along (the first one to load keeps them; the
// copies of later scenes remove themselves): the ad and analytics fronts, the fading scene
// transition with its overlay canvas, and the music player with its interface sounds.
#pragma once
#include "engine/World.h"

class SwitchSoundToggle;

namespace scenes {

// `soundToggle` is the scene's sound switch, if it has one.
void addAppObjects(engine::World& world, SwitchSoundToggle* soundToggle = nullptr);

namespace app_values {
inline constexpr int kTransitionSortingOrder = 1000;  // over every other canvas
}

}  // namespace scenes
