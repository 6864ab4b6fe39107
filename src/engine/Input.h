// The primary pointer (first touch, left mouse button or space bar): went down, is held, went up
// this frame, and its screen position in pixels. The backend feeds events at any time; the World
// latches them at the start of each frame, so a press and release between two frames still shows
// as down and up in the next frame. Read anywhere as engine::Input::pointerDown() etc.
#pragma once
#include "engine/Math.h"

namespace engine {

class Input {
public:
    static bool pointerDown();
    static bool pointerHeld();
    static bool pointerUp();
    static Vector2 pointerPosition();

    // Backend side.
    void pointerPressed(Vector2 screenPos);
    void pointerReleased(Vector2 screenPos);
    void pointerMoved(Vector2 screenPos);
    // Called by the World at the start of each frame.
    void latch();
    void reset();

    static Input* current();
    static void setCurrent(Input* in);

private:
    // Latched for this frame.
    bool down_ = false, held_ = false, up_ = false;
    Vector2 position_{};
    // Gathered since the last latch.
    bool pendingDown_ = false, pendingUp_ = false, physicallyHeld_ = false;
    Vector2 pendingPosition_{};
};

}  // namespace engine
