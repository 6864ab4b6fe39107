#include "engine/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine::ui {

void LayoutGroup::layout() {
    const bool vertical = axis == Axis::Vertical;
    float at = padding;
    int placed = 0;
    for (Transform* child : transform().children()) {
        GameObject& o = child->gameObject();
        if (!o.activeSelf() || o.pendingDestroy()) continue;
        auto* rect = o.getComponent<RectTransform>();
        if (!rect) continue;
        if (placed > 0) at += spacing;
        const Vector2 anchor = vertical ? Vector2{0.5f, 1} : Vector2{0, 0.5f};
        rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
        rect->setAnchoredPosition(vertical ? Vector2{0, -at} : Vector2{at, 0});
        at += vertical ? rect->size().y : rect->size().x;
        ++placed;
    }
    if (!fitContent) return;
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    const Vector2 size = own->size();
    own->setSize(vertical ? Vector2{size.x, at + padding} : Vector2{at + padding, size.y});
}

}  // namespace engine::ui
