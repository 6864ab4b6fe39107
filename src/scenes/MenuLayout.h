// The menu scene "Menu", as an editor would author it: the level list (a vertical scroll view of
// level buttons over three parallax background layers), the endless, levels, shop, how-to-play and
// settings buttons, the advert warning, the song download pop-up, the car shop, daily reward and
// settings panels, and the opening cover.
#pragma once
#include "engine/Math.h"
#include "engine/World.h"

namespace scenes {

void buildMenuScene(engine::World& world);

namespace menu_values {
inline constexpr int kBackgroundLayers = 3;
// Each layer's local y at the top of the list; scrolled to the bottom they all reach 0.
inline constexpr float kLayerY[kBackgroundLayers] = {0, 240, 480};
inline constexpr float kListWidth = 1000, kListHeight = 1180;
inline constexpr float kLevelButtonHeight = 210, kLevelSpacing = 24;
// A level's bests on its card, in the gold of the stars.
inline constexpr engine::Color kBestColor{1.0f, 0.84f, 0.35f, 1};
inline const engine::Color kBackground{0.08f, 0.09f, 0.15f, 1};
inline constexpr const char* kUnlockPromptText = "Watch an advert to unlock?";
inline constexpr const char* kUnlockWarningText = "No reward this time. Watch the whole video to unlock the level.";
inline constexpr const char* kDownloadFailText = "Download failed: check your connection.";
}  // namespace menu_values

}  // namespace scenes
