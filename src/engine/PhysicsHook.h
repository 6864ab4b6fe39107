// The physics world's place in the frame: the World calls step() once per accumulated fixed step
// (Time::fixedDeltaTime() of game time each, none while the time scale is 0), right after the
// behaviours' onFixedUpdate. Contacts found in a step are delivered by the hook before it returns.
#pragma once

namespace engine {

class PhysicsHook {
public:
    virtual ~PhysicsHook() = default;
    virtual void step(float dt) = 0;
};

}  // namespace engine
