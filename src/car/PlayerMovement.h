// The car controller. Only the class-wide run speed lives here so far; the car controller's
// behaviour itself (pointer handling, drift, release, pacing, crash and revive) is added to this
// class by the car's own files.
#pragma once

class PlayerMovement {
public:
    // Base speed of the car in road units per second: one second of song is 7 road units.
    static constexpr float speedDefault = 7.0f;
    // The run speed shared by every caller; the run controller's ramp multiplies it.
    inline static float speed = 7.0f;
};
