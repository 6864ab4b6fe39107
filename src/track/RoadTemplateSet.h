// The road template set: the pieces the builder copies into the scene, and the number of
// straights in a speed-up section. The templates themselves are authored by the scene that lays
// the road, which hands their author to the world's RoadTemplateSource.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/World.h"

struct RoadTemplateSet {
    engine::Template straight;    // 6 long on its local y, centred, tagged "wall", a Way, two edge walls
    engine::Template curve;       // quarter bend on the 5.408 square, tagged "curvewall", a Curve with driftPos
    engine::Template drift;       // the drift anchor: a DriftPoint, a static body, a small collider
    engine::Template coin;        // tagged "coin", a Coin, a box trigger
    engine::Template finishLine;  // 6 long, a FinishLine trigger
    engine::Template arrow;       // speed-up marking
    engine::Template star;        // tagged "star", a trigger
    engine::Template flag;        // tagged "checkPoint", a trigger, a CheckPoint
    int speedUpWaysNumber = 3;
    // The straight's road width: a box collider the builder adds to a straight takes it as its
    // width, as it would take the size of the straight's picture.
    float straightWidth = 1;
    // The collision category of the triggers the builder adds, so they meet what the scene's
    // other triggers meet (the car's probe, not its body).
    uint16_t triggerCategoryBits = 0x0001;

    // Builds the set with a given number of straights per speed-up section.
    using Author = std::function<RoadTemplateSet(int speedUpWaysNumber)>;

    // The asset "RoadTemplateSet": the templates `author` makes, with the number read from
    // RoadTemplateSet.json; none when the asset is missing. Throws engine::ResourceError when it
    // is there but broken.
    static std::shared_ptr<const RoadTemplateSet> load(const Author& author);
};

// The world's road templates: the scene registers their author; the set is read once per world.
class RoadTemplateSource {
public:
    explicit RoadTemplateSource(engine::World&) {}

    RoadTemplateSet::Author author;

    // The loaded set; none when no author is registered or the asset is missing. Throws as
    // RoadTemplateSet::load does.
    std::shared_ptr<const RoadTemplateSet> get();

private:
    std::shared_ptr<const RoadTemplateSet> loaded_;
};
