// A pressable widget: a press and release of the pointer over it (nothing dragged in between)
// runs onClick, when the button is interactable, enabled and on an active object. Its picture is
// the Image on the same object.
#pragma once
#include "engine/Action.h"
#include "engine/Behaviour.h"

namespace engine::ui {

class Image;

class Button : public Behaviour {
public:
    Action<> onClick;
    bool interactable = true;

    Image* image() const;
    // A click from code or the pointer events; does nothing when it could not be pressed.
    void click();
    bool canClick() const { return interactable && isActiveAndEnabled(); }

    void onCreate() override;
};

}  // namespace engine::ui
