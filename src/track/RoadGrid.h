// The road's grid, in road units: the piece sizes and music distances the track builder lays a road
// by, where the level scene's road begins, how much road the car covers per second of song time, and
// how many beats each level keeps. The builder, the validator, the scenes and the road tools must
// agree on these, so they stand here once. Plain numbers, no engine types: the tools include it too.
#pragma once
#include <array>

namespace road_grid {

constexpr float kStraightLength = 6.0f;       // a straight's length (and the finish line's)
constexpr float kCurveSide = 5.408f;          // side of the square a quarter bend fills
constexpr float kHalfCurve = kCurveSide / 2;  // 2.704: entry to centre and centre to exit of a bend
constexpr float kCurveMusicDistance = 3.925f; // music distance of a quarter bend
constexpr float kRoadWidth = 3.0f;
constexpr float kRoadHalfWidth = kRoadWidth / 2;

// The level scene's first piece starts at (0, 5.853) travelling up, 12.083 of road after the car's
// start, so that a coin placed at 7 x its beat time is met on its beat.
constexpr float kFirstPieceY = 5.853f;
constexpr float kFirstPieceMusicDistance = 12.083f;
constexpr float kUnitsPerSecond = 7.0f;  // the car's base speed; a beat lies at 7 x its time

// The most beat entries each of levels 1 to 12 keeps.
constexpr std::array<int, 12> kBeatLimits{69, 64, 74, 100, 98, 84, 59, 123, 90, 54, 102, 85};

}  // namespace road_grid
