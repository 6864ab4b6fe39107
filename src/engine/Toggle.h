// An on/off switch. A click flips it (when interactable); any change of isOn, by a click or by
// code, runs onValueChanged with the new state, unless set without notice.
#pragma once
#include "engine/Action.h"
#include "engine/Behaviour.h"

namespace engine::ui {

class Toggle : public Behaviour {
public:
    Action<bool> onValueChanged;
    bool interactable = true;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }
    void click();
    bool canClick() const { return interactable && isActiveAndEnabled(); }

    void onCreate() override;

private:
    bool isOn_ = true;
};

}  // namespace engine::ui
