// The road's directions: the four travel directions, the quarter bend's rotation table, and the
// rotations the builder gives straights, finish lines, arrows and tutorial marks.
#pragma once
#include "engine/Math.h"
#include "track/RoadGrid.h"

namespace way {

inline const engine::Vector2 kUp{0, 1};
inline const engine::Vector2 kRight{1, 0};
inline const engine::Vector2 kDown{0, -1};
inline const engine::Vector2 kLeft{-1, 0};

bool isHorizontal(engine::Vector2 direction);

// A quarter bend turning `turn` (left (-1, 0) or right (1, 0), relative to the travel direction)
// while travelling `direction`: its rotation about z and the new travel direction. `known` is
// false for a direction or turn outside the four, and the bend then keeps both unchanged.
struct CurveTurn {
    bool known = false;
    float rotation = 0;
    engine::Vector2 direction;
};
CurveTurn curveTurn(engine::Vector2 turn, engine::Vector2 direction);

// A finish line's rotation: 0 up, -90 right, 180 down, 90 left.
float finishRotation(engine::Vector2 direction);
// A speed-up arrow's world rotation: 0 up, -90 right, 180 down, 90 left.
float arrowRotation(engine::Vector2 direction);
// A tutorial mark faces along a horizontal road (90 travelling left, -90 right); travelling up or
// down it keeps its template's rotation (none).
bool markRotation(engine::Vector2 direction, float& rotation);

// An angle folded into [0, 360).
float normalizedDegrees(float degrees);

}  // namespace way
