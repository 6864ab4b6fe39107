// The tutorial's eye on the car, added to the car when the tutorial starts: each frame it looks
// for a drift anchor near the car (each reported once, ever) and watches the car's heading for the
// two bends' exit windows, running the action the tutorial left for each window once.
#pragma once
#include <vector>

#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

class DriftPoint;

class CarTutorial : public engine::Behaviour {
public:
    // Radius of the circle the anchor search looks in.
    static constexpr float kSearchRadius = 4;

    engine::Action<> finishStepOneAction;   // heading in (210, 300): the first bend's exit
    engine::Action<> finishStepFiveAction;  // heading in (0, 30): the second bend's exit
    bool detectDrift = false;
    float driftDetectDistance = 3;
    std::vector<engine::Ref<DriftPoint>> driftsDetected;

    void onUpdate() override;

private:
    bool Detected(const DriftPoint* point) const;
};
