// Which user-interface graphics lie under a screen point, front first: canvases by sortingOrder
// (higher first), and within a canvas the later in the hierarchy's drawing order (children after
// their parent, siblings in order) first. Only graphics that are enabled, on active objects and
// marked raycastTarget count; a scroll view clips what lies outside its viewport.
#pragma once
#include <vector>

#include "engine/Math.h"

namespace engine::ui {

class Graphic;

std::vector<Graphic*> raycastAll(Vector2 screenPoint);
// True when any graphic lies under the point.
bool isPointerOverUi(Vector2 screenPoint);

}  // namespace engine::ui
