// Runs an action once after a delay of game time, on behalf of a scene object: the wait is a
// timed routine of `owner`, so it stands still while the game is paused (time scale 0) and the
// action never runs if the owner is destroyed or its routines are stopped first.
#pragma once
#include <functional>

#include "engine/Behaviour.h"
#include "engine/Routine.h"

class DelayedActions {
public:
    static engine::RoutineHandle DependAction(engine::Behaviour& owner, float delay, std::function<void()> action);
};
