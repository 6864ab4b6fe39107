/*
 * Puts the track builder and the opening stretch into a given world, with the mark and road
 * templates taken from the shared template functions.
 */
#include "scenes/LevelRoad.h"

#include "scenes/RoadTemplates.h"

namespace scenes {

RoadBuilder& addTrackBuilder(engine::World& world, int levelOverride) {
    engine::GameObject& go = world.createObject("WayInitialization");
    auto& builder = go.addComponent<RoadBuilder>();
    builder.levelOverride = levelOverride;
    // Set per world, separately from the builder's own two mark templates.
    world.service<RoadTemplateSource>().author = roadTemplateSet;
    builder.holdTemplate = holdMarkTemplate();
    builder.releaseTemplate = releaseMarkTemplate();
    return builder;
}

engine::GameObject& addOpeningRoad(engine::World& world) {
    return world.instantiate(openingRoadTemplate(), engine::Vector3(kOpeningRoadCentre, 0), 0);
}

}  // namespace scenes
