// The finish line's trigger: the car crossing it tells the run controller, or ends the tutorial
// in a scene without one.
#pragma once
#include "engine/Behaviour.h"

class FinishLine : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider2D& other) override;
};
