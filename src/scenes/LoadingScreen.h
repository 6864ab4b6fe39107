// The loading screen, the first scene of the game: the title over the whole canvas, a glow behind
// it, and a row of loading dots that the controller runs its highlight over.
#pragma once
#include "engine/Math.h"
#include "engine/World.h"

namespace scenes {

void buildLoadingScene(engine::World& world);

namespace loading_values {
inline constexpr int kDots = 3;
inline constexpr float kDotSize = 36;
inline constexpr float kDotPitch = 90;
inline constexpr float kDotsY = -520;
inline const engine::Color kBackground{0.09f, 0.10f, 0.16f, 1};
}  // namespace loading_values

}  // namespace scenes
