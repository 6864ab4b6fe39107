/*
 * Copies a canvas's local scale and size onto its own object once, at creation; later canvas
 * changes are not followed.
 */
#include "frontend/TitleCanvasScale.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

void TitleCanvasScale::onCreate() {
    engine::Canvas* canvas = _canvas.get();
    if (!canvas) return;
    transform().setLocalScale(canvas->transform().localScale());
    auto* mine = gameObject().getComponent<engine::RectTransform>();
    auto* theirs = canvas->gameObject().getComponent<engine::RectTransform>();
    if (mine) mine->setSize(theirs ? theirs->size() : canvas->size());
}
