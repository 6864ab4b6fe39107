/*
 * Picks the axis on which a car leaves a roundabout and shuts the arm it entered by. Both work on
 * the four axis directions and keep no state of their own; the closing lasts because it switches
 * on the arm's collider.
 */
#include "car/CarTether.h"

#include <cmath>

#include "engine/BoxCollider2D.h"
#include "engine/GameObject.h"
#include "track/Roundabout.h"

using engine::Vector2;

namespace {
const Vector2 kRight{1, 0}, kLeft{-1, 0}, kUp{0, 1}, kDown{0, -1};
// Signed angle from v to w in degrees, counter-clockwise positive, in (-180, 180].
float signedAngle(Vector2 v, Vector2 w) {
    float a = std::atan2(v.x * w.y - v.y * w.x, v.x * w.x + v.y * w.y) * engine::kRad2Deg;
    return a <= -180.0f ? 180.0f : a;
}
}  // namespace

Vector2 CarTether::RoundaboutExit(Vector2 heading) {
    Vector2 exit = kLeft;
    auto within = [&](Vector2 axis) {
        float s = signedAngle(heading, axis);
        // Both bounds are strict, so at most one axis fits: a heading at 45 degrees gives right
        // (-45), while one straight up fits none and leaves left.
        return -90.0f < s && s < 0.0f;
    };
    if (within(kDown)) exit = kDown;
    if (within(kRight)) exit = kRight;
    if (within(kUp)) exit = kUp;
    return exit;
}

void CarTether::CloseRoundaboutEntry(DriftPoint& anchor) {
    Roundabout* round = anchor.gameObject().getComponentInParent<Roundabout>();
    if (!round) return;
    engine::Ref<engine::GameObject> arm;
    Vector2 come = anchor.directionCome;
    // Travelling left means it entered from the right, hence the opposite arm.
    if (come == kLeft) arm = round->rightWay;
    else if (come == kRight) arm = round->leftWay;
    else if (come == kUp) arm = round->downWay;
    else if (come == kDown) arm = round->upWay;
    if (!arm) return;
    if (auto* box = arm->getComponent<engine::BoxCollider2D>()) box->enabled = true;
}
