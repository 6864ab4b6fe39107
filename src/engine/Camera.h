// The orthographic camera. It stands at z = -10 looking toward +z (it is put there when created);
// `orthographicSize` is half the view's height in world units, the width follows the screen's
// aspect. Screen points are pixels from the bottom-left corner; the z of a screen point is the
// distance in front of the camera.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Screen.h"

namespace engine {

class Camera : public Behaviour {
public:
    static constexpr float kDepth = -10.0f;

    float orthographicSize = 5;
    Color backgroundColor = Color::black();

    // The first camera made that is enabled on an active object: the scene's camera.
    static Camera* main();

    Vector3 worldToScreenPoint(Vector3 world) const { return worldToScreenPoint(world, Screen::size()); }
    Vector3 worldToScreenPoint(Vector3 world, Vector2 screenSize) const;
    Vector3 screenToWorldPoint(Vector3 screen) const { return screenToWorldPoint(screen, Screen::size()); }
    Vector3 screenToWorldPoint(Vector3 screen, Vector2 screenSize) const;
    // Half the view's width in world units on a screen of this size.
    float halfWidth(Vector2 screenSize) const;

    void onCreate() override;
};

}  // namespace engine
