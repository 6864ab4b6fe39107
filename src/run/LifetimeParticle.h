// Removes a short-lived effect object (a burst of particles) `timeLife` seconds of game time
// after its copy is created.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Routine.h"

class LifetimeParticle : public engine::Behaviour {
public:
    float timeLife = 2;

    void onStart() override;

private:
    engine::Routine removeAfterLife();
};
