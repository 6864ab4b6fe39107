// A service the World calls once per frame at a fixed place of the frame (simulated ad networks,
// analytics, tweens, drawing). Register with World::addFrameService; unregister before it dies.
#pragma once

namespace engine {

enum class FramePhase {
    AfterUpdate,  // right after the behaviours' onUpdate (the default)
    Tweens,       // after the routines, before the scheduled calls
    Draw,         // after onLateUpdate, before the end-of-frame routines
};

class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void onFrame(float unscaledDt) = 0;
};

}  // namespace engine
