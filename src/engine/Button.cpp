#include "engine/Button.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/UiEventSystem.h"
#include "engine/World.h"

namespace engine::ui {

Image* Button::image() const { return gameObject().getComponent<Image>(); }

void Button::click() {
    if (canClick()) onClick.invoke();
}

void Button::onCreate() { gameObject().world().service<EventSystem>(); }

}  // namespace engine::ui
