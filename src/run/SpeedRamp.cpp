/*
 * Counts down game time after Start, then multiplies pace, song and car by one shared factor.
 */
#include "run/SpeedRamp.h"

#include "car/PlayerMovement.h"
#include "car/RunPace.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "music/SoundManager.h"

void SpeedRamp::Step(float dt) {
    if (!started_) return;
    // The step comes on a frame after the count has reached zero, and the count then restarts at
    // the full interval.
    if (untilStep_ > 0) {
        untilStep_ -= dt;
    } else {
        IncreaseCarSpeed();
        untilStep_ = kInterval;
    }
}

void SpeedRamp::IncreaseCarSpeed() {
    ScaleBy(kSpeedStep);
    engine::log::info("Tang speed");
}

void SpeedRamp::ScaleBy(float factor) {
    engine::World& world = run_.world();
    RunPace::of(world).speed *= factor;
    if (auto* player = SoundManager::of(world)) player->OnIncreaseSpeed(factor);
    if (PlayerMovement* car = PlayerMovement::of(world)) car->OnSpeedStep(factor);
}
