// The run's speed ramp: once the car has set off, every 10 s of game time while the run goes on,
// the run speed, the song's pitch and the car's velocity rise by one step together, so the coins
// stay on the beats. Owned by the run controller, whose world it uses.
#pragma once
#include "engine/Behaviour.h"

class SpeedRamp {
public:
    // Factor of each speed step.
    static constexpr float kSpeedStep = 1.008f;
    // Game time between two steps.
    static constexpr float kInterval = 10;

    explicit SpeedRamp(engine::Behaviour& run) : run_(run) {}

    // The car has set off: the ramp counts from now.
    void Start() { started_ = true; }
    bool started() const { return started_; }
    // One frame of `dt` seconds of game time while the run is not over.
    void Step(float dt);
    // One step at once.
    void IncreaseCarSpeed();
    // The run speed, the song's tempo and the car's velocity times `factor` at once (a practice
    // run's speed).
    void ScaleBy(float factor);

private:
    engine::Behaviour& run_;
    bool started_ = false;
    float untilStep_ = kInterval;
};
