/*
 * A click reaches onClick only through the canClick test, and creating a button asks its world for
 * the pointer and navigation services it relies on.
 */
#include "engine/Button.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/UiNavigation.h"
#include "engine/UiPointerEvents.h"
#include "engine/World.h"

namespace engine::ui {

Image* Button::image() const { return gameObject().getComponent<Image>(); }

void Button::click() {
    if (canClick()) onClick.invoke();
}

void Button::onCreate() {
    gameObject().world().service<PointerEvents>();
    gameObject().world().service<Navigation>();
}

}  // namespace engine::ui
