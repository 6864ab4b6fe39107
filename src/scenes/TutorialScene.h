// The tutorial scene, as an editor would author it: the car on the opening stretch, a hand-laid
// road of two bends (the first turns right, the second turns up) each with its drift anchor, a
// finish line, the instruction label, the tap-to-start prompt, the cover between the bends and the
// win panel, and the tutorial's controller bound to them.
#pragma once
#include "engine/World.h"

namespace scenes {

void buildTutorialScene(engine::World& world);

namespace tutorial_values {
// Straights before the first bend, between the bends and after the second one.
inline constexpr int kStraightsBefore = 1, kStraightsBetween = 2, kStraightsAfter = 2;
inline constexpr const char* kTapToStart = "TAP TO START";
inline constexpr const char* kWinText = "WELL DONE!";
}  // namespace tutorial_values

}  // namespace scenes
