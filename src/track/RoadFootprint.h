// A road piece's footprint on the ground: the box a straight or a bend fills, and the rule that
// the road never lies on itself (two footprints may touch, not overlap). The validator checks a
// shipped road with it and the endless road lays each song clear of the road still standing.
#pragma once
#include <cmath>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "track/Curve.h"
#include "track/FinishLine.h"
#include "track/RoadGrid.h"
#include "track/Way.h"

struct RoadFootprint {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool overlaps(const RoadFootprint& o) const {
        constexpr float kTouch = 0.01f;  // pieces that meet end to end share an edge
        return x0 + kTouch < o.x1 && o.x0 + kTouch < x1 && y0 + kTouch < o.y1 && o.y0 + kTouch < y1;
    }
    static RoadFootprint straight(engine::Vector2 centre, bool horizontal) {
        const float along = road_grid::kStraightLength / 2, across = road_grid::kRoadHalfWidth;
        const float hw = horizontal ? along : across, hh = horizontal ? across : along;
        return {centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh};
    }
    static RoadFootprint bend(engine::Vector2 centre) {
        const float h = road_grid::kHalfCurve;
        return {centre.x - h, centre.y - h, centre.x + h, centre.y + h};
    }
    // Where a standing piece lies: a bend's square, or a straight's (the finish line's too) along
    // its rotation; none for what is no road piece.
    static std::optional<RoadFootprint> of(const engine::Transform& piece) {
        const engine::GameObject& o = piece.gameObject();
        const engine::Vector2 c = piece.position().xy();
        if (o.getComponent<Curve>()) return bend(c);
        if (!o.getComponent<Way>() && !o.getComponent<FinishLine>()) return std::nullopt;
        return straight(c, std::fabs(std::remainder(piece.rotation(), 180.0f)) > 45.0f);
    }
};
