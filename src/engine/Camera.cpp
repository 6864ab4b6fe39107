/*
 * Maps points between the world and the screen for an orthographic view. worldToScreenPoint
 * subtracts the camera's position, undoes its rotation and scales to pixels; screenToWorldPoint
 * takes the same steps backwards, so a change to one needs the matching change in the other.
 */
#include "engine/Camera.h"

#include <cmath>

#include "engine/World.h"

namespace engine {

Camera* Camera::main() {
    World* w = World::currentOrNull();
    return w ? w->mainCamera() : nullptr;
}

void Camera::onCreate() {
    Vector3 p = transform().position();
    p.z = kDepth;
    transform().setPosition(p);
}

float Camera::halfWidth(Vector2 screenSize) const {
    // A screen without height is treated as square, which avoids dividing by zero.
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    return orthographicSize * aspect;
}

Vector3 Camera::worldToScreenPoint(Vector3 world, Vector2 screenSize) const {
    const Transform& t = transform();
    Vector3 d = world - t.position();
    // Into the camera's frame: undo its turn about z (a shake turns the view).
    float a = -t.rotation() * kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    float x = d.x * c - d.y * s, y = d.x * s + d.y * c;
    float hw = halfWidth(screenSize), hh = orthographicSize;
    // A view without width or height cannot be divided by; only the depth is kept.
    if (hw <= 0 || hh <= 0) return {0, 0, d.z};
    // With orthographicSize 5 on a screen 1920 high, y = 2.5 gives 2.5 / 10 + 0.5 = 0.75, or pixel
    // 1440.
    return {(x / (2 * hw) + 0.5f) * screenSize.x, (y / (2 * hh) + 0.5f) * screenSize.y, d.z};
}

Vector3 Camera::screenToWorldPoint(Vector3 screen, Vector2 screenSize) const {
    const Transform& t = transform();
    float hw = halfWidth(screenSize), hh = orthographicSize;
    float x = screenSize.x > 0 ? (screen.x / screenSize.x - 0.5f) * 2 * hw : 0;
    float y = screenSize.y > 0 ? (screen.y / screenSize.y - 0.5f) * 2 * hh : 0;
    float a = t.rotation() * kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    Vector3 p = t.position();
    return {p.x + x * c - y * s, p.y + x * s + y * c, p.z + screen.z};
}

}  // namespace engine
