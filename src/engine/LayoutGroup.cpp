/*
 * Measures the children, sizes the group's own rectangle if asked, then places each child from its
 * pivot. Both passes use the same list of rectangles, so the measured length matches the
 * placement.
 */
#include "engine/LayoutGroup.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine::ui {

void LayoutGroup::layout() {
    const bool vertical = axis == Axis::Vertical;
    std::vector<RectTransform*> placed;
    float length = padding;
    for (Transform* child : transform().children()) {
        GameObject& o = child->gameObject();
        // Skipped children take up neither room nor spacing.
        if (!o.activeSelf() || o.pendingDestroy()) continue;
        auto* rect = o.getComponent<RectTransform>();
        if (!rect) continue;
        // Spacing goes between children only: two of height 40 with padding 10 and spacing 5 give
        // 10 + 40 + 5 + 40 + 10 = 105.
        if (!placed.empty()) length += spacing;
        length += vertical ? rect->size().y : rect->size().x;
        placed.push_back(rect);
    }
    length += padding;
    // Sized first: the children's anchors stand on this rectangle's edges.
    if (auto* own = fitContent ? gameObject().getComponent<RectTransform>() : nullptr) {
        const Vector2 size = own->size();
        own->setSize(vertical ? Vector2{size.x, length} : Vector2{length, size.y});
    }
    // Each child keeps its own pivot (its children are placed around it).
    float at = padding;
    for (RectTransform* rect : placed) {
        const Vector2 size = rect->size();
        if (vertical) {
            rect->anchorMin = rect->anchorMax = {0.5f, 1};
            // Offset from the top centre to the pivot, negative being downward: at 10, height 40
            // and pivot 0.5 give y = -10 - 20 = -30.
            rect->setAnchoredPosition({(rect->pivot.x - 0.5f) * size.x, -at - (1 - rect->pivot.y) * size.y});
            at += size.y + spacing;
        } else {
            rect->anchorMin = rect->anchorMax = {0, 0.5f};
            rect->setAnchoredPosition({at + rect->pivot.x * size.x, (rect->pivot.y - 0.5f) * size.y});
            at += size.x + spacing;
        }
    }
}

}  // namespace engine::ui
