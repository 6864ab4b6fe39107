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

// Physics step of the level scene, setting `physics.levelStep`. Contacts are timed within their
// step, so the step no longer sets how close to its beat a coin is met; it bounds how fast the car
// may go: the probe, the skins and a coin's bar cover about 0.34 units, so at 1/240 s a car up to
// ~80 units/s (a ramped speed-up run) cannot step over a coin. Much above 1/80 s it can.
inline constexpr double kLevelStepDefault = 1.0 / 240.0;
// The setting's value, checked (a bad value throws engine::SettingsError naming the key).
float levelStep(const engine::Settings& settings);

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
