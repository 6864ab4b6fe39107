// The camera follower: holds the camera still until the car reaches its centre, then keeps it
// over the car; a crash shakes it.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class Transform;
}

class CameraFollow : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> car;
    bool allowMove = false;
    float distanceAllow = 0.2f;

    // Whether the camera moves at all (held when the run is won or the tutorial ends, followed
    // again after a revive).
    bool following() const { return following_; }
    void Hold() { following_ = false; }
    void Follow() { following_ = true; }

    void ShakeCameraWhenCrash();
    void onLateUpdate() override;

private:
    bool following_ = true;
};
