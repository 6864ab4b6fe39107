/*
 * Looks up a graphic's rectangle and canvas afresh on each call and stores neither, so reparenting
 * leaves nothing stale.
 */
#include "engine/UiGraphic.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

}  // namespace engine::ui
