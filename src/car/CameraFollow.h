// The camera follower. Only the switch the run controller and the revive flip lives here so far;
// the following and the crash shake are added by the car's own files.
#pragma once
#include "engine/Behaviour.h"

class CameraFollow : public engine::Behaviour {
public:
    // Whether the camera moves at all; cleared when the run is won.
    bool active = true;
};
