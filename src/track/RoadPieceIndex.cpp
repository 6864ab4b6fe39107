/*
 * Files the road's direct children into map squares by centre, for forEachNear, which starts a
 * rebuild when the road or its child count changes.
 */
#include "track/RoadPieceIndex.h"

#include "engine/GameObject.h"
#include "track/Curve.h"
#include "track/Way.h"

void RoadPieceIndex::rebuild(engine::Transform& road) {
    road_ = &road;
    // Counts skipped children too, because forEachNear compares it with childCount().
    children_ = road.childCount();
    squares_.clear();
    for (engine::Transform* piece : road.children()) {
        if (!piece) continue;
        const engine::GameObject& o = piece->gameObject();
        const bool straight = o.getComponent<Way>() != nullptr;
        if (!straight && !o.getComponent<Curve>()) continue;
        const engine::Vector2 at = piece->position().xy();
        // Squares are floored: a centre at x = -5 goes in square -1, not 0.
        squares_[key(square(at.x), square(at.y))].push_back({piece, straight});
    }
}
