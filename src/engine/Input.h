// The primary pointer (the game's one button: a touch, a mouse button, a key or a controller
// button): went down, is held, went up this frame, and its screen position in pixels. Beside it,
// the menu navigation commands that came in for this frame (arrow keys, D-pad, Enter, A, B...). The backend feeds events at any time; the World
// latches them at the start of each frame, so a press and release between two frames still shows
// as down and up in the next frame. Read anywhere as engine::Input::pointerDown() etc.: the
// current World's pointer (the one whose step runs; see World::current()), never an ended world's.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine {

// What a key or a controller button asks of the menus (ui::Navigation carries it out). Up is
// toward the top of the screen.
enum class NavigationCommand : uint8_t { Up, Down, Left, Right, Next, Previous, Press, Back };

class Input {
public:
    static bool pointerDown();
    static bool pointerHeld();
    static bool pointerUp();
    static Vector2 pointerPosition();
    // When the pointer went down / up in this frame's span, on the World's unscaled clock
    // (Time::unscaledTime): a device reports its events between frames, and a rhythm judged at
    // the frame would be up to a frame late. The frame's end when nothing went down / up.
    static double pointerDownMoment();
    static double pointerUpMoment();
    // The navigation commands of this frame, in the order they came.
    static std::span<const NavigationCommand> navigation();
    // Mouse wheel notches turned this frame (positive: away from the player, toward the top of
    // a list) and where the mouse stood.
    static float wheelLines();
    static Vector2 wheelPosition();

    // Backend side. `ageSeconds`: how long before this call the event happened (real seconds;
    // 0: now, just before the coming frame).
    void pointerPressed(Vector2 screenPos, double ageSeconds = 0);
    void pointerReleased(Vector2 screenPos, double ageSeconds = 0);
    void pointerMoved(Vector2 screenPos);
    void navigate(NavigationCommand command);
    void wheel(Vector2 screenPos, float lines);
    // Called by the World at the start of each frame, whose span on the unscaled clock ends at
    // `frameEnd` (the moment the events were gathered up to) and began at `frameStart`.
    void latch(double frameStart, double frameEnd);
    void reset();

    // This input's latched frame, read from outside any frame (a recorder after the frame).
    bool wentDown() const { return down_; }
    bool wentUp() const { return up_; }
    double downMoment() const { return downMoment_; }
    double upMoment() const { return upMoment_; }

    static Input* current();
    static void setCurrent(Input* in);

private:
    // Latched for this frame.
    bool down_ = false, held_ = false, up_ = false;
    Vector2 position_{};
    double downMoment_ = 0, upMoment_ = 0;
    // Gathered since the last latch.
    bool pendingDown_ = false, pendingUp_ = false, physicallyHeld_ = false;
    double pendingDownAge_ = 0, pendingUpAge_ = 0;
    Vector2 pendingPosition_{};
    std::vector<NavigationCommand> navigation_, pendingNavigation_;
    float wheel_ = 0, pendingWheel_ = 0;
    Vector2 wheelPosition_{}, pendingWheelPosition_{};
};

}  // namespace engine
