// The player's car as the level scene authors it: its body and colliders, the spring, the tether
// line, and its controller, contact handler, look and sound with their bindings.
#pragma once
#include "engine/Math.h"
#include "engine/World.h"

class CameraFollow;
class PlayerMovement;

namespace scenes {

// Car picture size; its full-body collider has the same size.
inline const engine::Vector2 kCarSize{0.9f, 1.8f};
// The car stands in front of the road (pieces lie at z = 0).
constexpr float kCarDepth = -1.0f;
// The probe reaches back from the car's centre far enough that no trigger is skipped in one
// physics step at the highest speed (a speed-up run after a long ramp, about 27 units/s over
// 1/120 s), and not forward at all, so it meets a trigger when the centre gets there.
constexpr float kProbeLength = 0.3f;
constexpr float kProbeWidth = 0.1f;
// Boxes touch 0.02 apart (the physics' skin, 0.01 on each), and a coin's bar begins 0.01 before
// the coin: the probe starts that far behind the centre, so a coin is met when the centre is at
// it, where the pacing aims it. A trigger's edge is met 0.01 after the centre passes it, the same
// at both ends of a speed-up run.
constexpr float kProbeSetBack = 0.03f;
// The tether spring: stiff enough to hold the radius through a swing at the ramped speed.
constexpr float kSpringFrequency = 30.0f;
constexpr float kSpringDamping = 1.0f;
constexpr float kTetherWidth = 0.08f;
inline const engine::Color kTetherColour{1.0f, 0.36f, 0.54f, 1};
constexpr float kSkidWidth = 0.12f;
// Wheel points (local) that lay the skid marks: the rear wheels.
inline const engine::Vector2 kRearLeftWheel{-0.35f, -0.6f};
inline const engine::Vector2 kRearRightWheel{0.35f, -0.6f};

// Makes the car at `position` (the scene's start point), heading up. `follow`, when given, is the
// camera behaviour the contact handler shakes at a crash.
PlayerMovement& addCar(engine::World& world, engine::Vector2 position, CameraFollow* follow = nullptr);

}  // namespace scenes
