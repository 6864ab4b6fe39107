/*
 * Holds the rules that turn a travel direction into piece rotations and a new heading. Angles are
 * in degrees and grow counterclockwise.
 */
#include "track/WayGeometry.h"

#include <cmath>

namespace way {

bool isHorizontal(engine::Vector2 direction) { return direction == kLeft || direction == kRight; }

CurveTurn curveTurn(engine::Vector2 turn, engine::Vector2 direction) {
    struct Row {
        engine::Vector2 turn, travelling;
        float rotation;
        engine::Vector2 next;
    };
    // Travelling up and turning left gives rotation 0 and heading left; another left turn from
    // there gives 90 and heading down.
    static const Row rows[] = {
        {kLeft, kUp, 0, kLeft},       {kLeft, kRight, 270, kUp},    {kLeft, kDown, 180, kRight},
        {kLeft, kLeft, 90, kDown},    {kRight, kUp, 90, kRight},    {kRight, kRight, 0, kDown},
        {kRight, kDown, 270, kLeft},  {kRight, kLeft, 180, kUp},
    };
    for (const auto& row : rows)
        if (row.turn == turn && row.travelling == direction) return {true, row.rotation, row.next};
    return {false, 0, direction};
}

float finishRotation(engine::Vector2 direction) {
    if (direction == kRight) return -90;
    if (direction == kDown) return 180;
    if (direction == kLeft) return 90;
    return 0;
}

float arrowRotation(engine::Vector2 direction) { return finishRotation(direction); }

bool markRotation(engine::Vector2 direction, float& rotation) {
    if (direction == kLeft) {
        rotation = 90;
        return true;
    }
    if (direction == kRight) {
        rotation = -90;
        return true;
    }
    // rotation is left untouched here, so the caller must check the result before using it.
    return false;
}

float normalizedDegrees(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign: -90 stays -90 and becomes 270 here.
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must fold to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace way
