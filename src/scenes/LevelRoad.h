// The road part of the level scene as authored: the track builder's object with its settings,
// and the opening stretch the car starts on. The level scene and `beatsling track` both build
// the road through these.
#pragma once
#include "engine/World.h"
#include "track/RoadBuilder.h"

namespace scenes {

// The scene object carrying the track builder; `levelOverride` above 0 builds that level instead
// of the current one. The road itself is laid by the builder before the scene's first frame.
RoadBuilder& addTrackBuilder(engine::World& world, int levelOverride = 0);

// The walls of the stretch between the car's start and the first piece.
engine::GameObject& addOpeningRoad(engine::World& world);

}  // namespace scenes
