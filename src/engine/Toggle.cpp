/*
 * Keeps an on/off state; clicks share the code's setter, which ignores an unchanged value.
 */
#include "engine/Toggle.h"

#include "engine/GameObject.h"
#include "engine/UiNavigation.h"
#include "engine/UiPointerEvents.h"
#include "engine/World.h"

namespace engine::ui {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the call, so a handler reading isOn() sees the new state.
    isOn_ = on;
    onValueChanged.invoke(on);
}

void Toggle::click() {
    if (canClick()) setIsOn(!isOn_);
}

void Toggle::onCreate() {
    gameObject().world().service<PointerEvents>();
    gameObject().world().service<Navigation>();
}

}  // namespace engine::ui
