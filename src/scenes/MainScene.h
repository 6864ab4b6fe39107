// The level scene "Main", as an editor would author it: the car with its body, probe, spring,
// tether and look and sound, the camera, the road builder and the opening stretch, the HUD with
// its panels, the music player and the ad and analytics singletons. The window and the headless
// run load the same scene through registerGameScenes.
#pragma once
#include "engine/Math.h"
#include "engine/World.h"

namespace scenes {

inline constexpr const char* kMainScene = "Main";

// Registers every scene the game has so far ("Main") with the world.
void registerGameScenes(engine::World& world);

// Builds the level scene into the world (the builder registered as "Main").
void buildMainScene(engine::World& world);

// The scene's authored values, each in one place.
namespace main_values {

// Physics step of the level scene, setting `physics.levelStep`: short enough that a coin's pickup
// lands within a few ms of the car's centre crossing it.
inline constexpr double kLevelStepDefault = 1.0 / 120.0;
// The setting's value, checked (a bad value throws engine::SettingsError naming the key).
float levelStep();

// The car: a 0.9 x 1.8 body. Its probe reaches back from the car's centre and not forward at
// all, so it meets a trigger when the centre gets there, and far enough back that no trigger is
// stepped over at the highest speed (a speed-up run after a long ramp, about 27 units/s, moves
// 0.23 in a 1/120 s step).
inline const engine::Vector2 kCarSize{0.9f, 1.8f};
inline constexpr float kCarDepth = -1.0f;
inline constexpr float kCarMass = 1.0f;
inline constexpr float kProbeLength = 0.3f;
inline constexpr float kProbeWidth = 0.1f;
// The tether: stiff, so the attach radius holds through the swing; critically damped so the car
// does not bounce on it.
inline constexpr float kSpringFrequency = 30.0f;
inline constexpr float kSpringDamping = 1.0f;
inline constexpr float kTetherWidth = 0.06f;
inline constexpr float kSkidWidth = 0.08f;
// Wheel points that lay the skid marks (car-local), and the sling sprite's width.
inline const engine::Vector2 kRearLeftWheel{-0.35f, -0.6f};
inline const engine::Vector2 kRearRightWheel{0.35f, -0.6f};
inline constexpr float kSlingWidth = 0.3f;

// The camera: still until the car reaches its centre, which lies on the opening stretch ahead of
// the car's start so the car drives into the middle of the screen.
inline const engine::Vector3 kCameraStart{0, 0, -10};
inline constexpr float kCameraHalfHeight = 9.0f;
inline const engine::Color kCameraBackground{0.13f, 0.15f, 0.22f, 1};

// Background colours the run controller changes to at the start and at each speed-up section.
inline const engine::Color kBackgroundColours[] = {
    {0.13f, 0.15f, 0.22f, 1}, {0.20f, 0.11f, 0.25f, 1}, {0.09f, 0.20f, 0.22f, 1}, {0.24f, 0.14f, 0.10f, 1}};

// Sorting orders of what is drawn on the road.
inline constexpr int kCarOrder = 10;
inline constexpr int kTetherOrder = 9;
inline constexpr int kSkidOrder = 1;
inline constexpr int kSmokeOrder = 8;

}  // namespace main_values

}  // namespace scenes
