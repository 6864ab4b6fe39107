// The pace of the runs in one world: the run speed (the run controller's ramp multiplies it, the
// car drives by it) and the checkpoint flags touched since the player last went home. Both
// outlast a scene reload (a retry, a revive) and go with their world.
#pragma once
#include "track/RoadGrid.h"

namespace engine {
class World;
}  // namespace engine

struct RunPace {
    // Base speed in road units per second: one second of song is 7 road units.
    static constexpr float speedDefault = road_grid::kUnitsPerSecond;

    RunPace() = default;
    explicit RunPace(engine::World&) {}

    float speed = speedDefault;
    int checkPoint = 0;

    static RunPace& of(engine::World& world);
};
