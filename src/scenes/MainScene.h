// The level scene "Main", as an editor would author it: the car (scenes/CarObject), the camera,
// the road builder and the opening stretch, the HUD with its panels, the music player and the ad
// and analytics singletons. The window and the headless run load it through registerGameScenes.
#pragma once
#include "engine/Math.h"
#include "engine/World.h"
#include "scenes/GameScenes.h"

namespace scenes {

// Builds the level scene into the world (the builder registered as "Main").
void buildMainScene(engine::World& world);

// The scene's authored values, each in one place.
namespace main_values {

// Physics step of the level scene, setting `physics.levelStep`: short enough that a coin's pickup
// lands within a few ms of the car's centre crossing it. Measured on level 1 with the autopilot
// (beat error median / p95, coins on time at 30 ramp steps, CPU of the run): 1/120 s gives 13 /
// 43 ms and 43 of 48; 1/240 s gives 5 / 13 ms and 44 of 48 for some 30 ms more CPU.
inline constexpr double kLevelStepDefault = 1.0 / 240.0;
// The setting's value, checked (a bad value throws engine::SettingsError naming the key).
float levelStep();

// The camera: still until the car reaches its centre, which lies on the opening stretch ahead of
// the car's start so the car drives into the middle of the screen.
inline const engine::Vector3 kCameraStart{0, 0, -10};
inline constexpr float kCameraHalfHeight = 9.0f;
inline const engine::Color kCameraBackground{0.13f, 0.15f, 0.22f, 1};

// Background colours the run controller changes to at the start and at each speed-up section.
inline const engine::Color kBackgroundColours[] = {
    {0.13f, 0.15f, 0.22f, 1}, {0.20f, 0.11f, 0.25f, 1}, {0.09f, 0.20f, 0.22f, 1}, {0.24f, 0.14f, 0.10f, 1}};

}  // namespace main_values

}  // namespace scenes
