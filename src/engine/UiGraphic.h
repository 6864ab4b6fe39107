// What the user interface draws and hits: images and text labels. A graphic on an active object,
// enabled and with raycastTarget set, catches the pointer inside its rectangle.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas;
class RectTransform;

namespace ui {

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;  // the nearest canvas at or above it
};

}  // namespace ui
}  // namespace engine
