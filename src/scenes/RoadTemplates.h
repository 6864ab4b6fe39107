// The road's templates, as an editor would author them: the pieces the track builder copies,
// with their tags, components and collider shapes.
#pragma once
#include <memory>

#include "engine/Math.h"
#include "engine/World.h"
#include "track/RoadGrid.h"
#include "track/RoadTemplateSet.h"

namespace scenes {

// Road width 3: a car of 0.9 x 1.8 on the centre line of a straight clears each wall by 1.05;
// on a bend at the pivot radius 2.704 its corners lie between 2.43 and 3.28 from the pivot,
// inside walls at 2.704 -/+ 1.5 = 1.204 and 4.204 (which fit the 5.408 square).
constexpr float kRoadWidth = road_grid::kRoadWidth;
constexpr float kRoadHalfWidth = road_grid::kRoadHalfWidth;
constexpr float kStraightLength = road_grid::kStraightLength;
constexpr float kCurveSide = road_grid::kCurveSide;
constexpr float kPivotRadius = road_grid::kHalfCurve;  // the centre line of a bend about its pivot
// Segments per quarter arc of a bend's walls: the chords stray from the true arc by at most
// 0.005 on the outer wall.
constexpr int kArcSegments = 16;
// A coin's trigger is a thin bar across the road through the coin, so the car meets it wherever
// it crosses the road; thin enough that a coin ahead is not met early (the car's probe reaches
// back far enough that even a thin bar is never stepped over).
constexpr float kCoinBarThickness = 0.02f;
// Stars and flags are not turned with the road: their triggers are road-wide squares.
constexpr float kPickupSize = kRoadWidth;
// The anchor's collider: small, a trigger, far from the car's path (1.204 from the inner wall).
constexpr float kAnchorRadius = 0.25f;
// The authored revive mark of the straight template (the builder writes every straight's own).
constexpr float kStraightMusicCoinMark = 0.0f;

// The level scene's opening stretch: the first piece starts at (0, 5.853) travelling up, and the
// car starts 12.083 of road before it so that coins lie on their beats.
inline const engine::Vector2 kRoadStart{0, road_grid::kFirstPieceY};
inline const engine::Vector2 kCarStart{0, road_grid::kFirstPieceY - road_grid::kFirstPieceMusicDistance};
constexpr float kOpeningRoadLength = road_grid::kFirstPieceMusicDistance + 1;
inline const engine::Vector2 kOpeningRoadCentre{0, road_grid::kFirstPieceY - kOpeningRoadLength / 2};

engine::Template straightTemplate();
engine::Template curveTemplate();
engine::Template driftTemplate();
engine::Template coinTemplate();
engine::Template finishLineTemplate();
engine::Template arrowTemplate();
engine::Template starTemplate();
engine::Template flagTemplate();
// The tutorial marks the builder shows at a bend's entry and exit on the first levels.
engine::Template holdMarkTemplate();
engine::Template releaseMarkTemplate();
// The opening stretch, from one unit behind the car's start to the first piece; placed at
// kOpeningRoadCentre.
engine::Template openingRoadTemplate();

// The authored set with its templates and the given number of straights per speed-up section.
RoadTemplateSet roadTemplateSet(int speedUpWaysNumber);

}  // namespace scenes
