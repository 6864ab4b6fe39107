// The menus without a pointer: the navigation commands of the frame (Input::navigation) move a
// focus between the buttons and toggles a person could press now (clickable, and the front widget
// at their own centre, so nothing under an open panel), press the focused one, or go back (the
// front close, resume, later, back or home button). A pointer press drops the focus. Made for a
// world as soon as it holds a widget; the window draws the focus as a frame around the widget.
#pragma once
#include <optional>
#include <vector>

#include "engine/FrameService.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Rect.h"
#include "engine/Ref.h"

namespace engine {
class World;
class Behaviour;
}  // namespace engine

namespace engine::ui {

class Navigation : public FrameService {
public:
    explicit Navigation(World& world);
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    void onFrame(float unscaledDt) override;

    // The focused widget while a person could still press it; nullptr otherwise.
    Behaviour* focus() const;
    bool hasFocus() const { return focus() != nullptr; }
    // The focused widget's screen rectangle, for drawing the focus.
    std::optional<Rect> focusRect() const;
    // Carries out one command now (what onFrame does with each of the frame's commands).
    void apply(NavigationCommand command);

    // The widgets a person could press now, in reading order (top to bottom, then left to right).
    static std::vector<Behaviour*> reachable(World& world);
    // The widget "back" presses now, if any.
    static Behaviour* backTarget(World& world);

private:
    World& world_;
    Ref<Behaviour> focus_;
};

}  // namespace engine::ui
