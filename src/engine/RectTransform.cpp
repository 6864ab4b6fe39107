/*
 * Works out a rectangle from the parent's size, the anchors and sizeDelta, climbing the parents
 * until a root canvas or an object without a parent rectangle. Nothing is cached here, so a change
 * higher up shows in the next call. Anchored positions are read and written through one
 * anchorReference, which keeps the two inverse.
 */
#include "engine/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/GameObject.h"

namespace engine {

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 s = sizeDelta;
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRoot()) {
        c->refresh();
        s = c->size();
    } else if (RectTransform* p = parentRect()) {
        Vector2 ps = p->rect().size();
        // With a parent 800 wide, anchors 0 and 1 and sizeDelta.x -20, the width is 800 * 1 - 20 =
        // 780. Equal anchors leave sizeDelta alone as the size.
        s = {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    }
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::setSize(Vector2 s) {
    Vector2 ps = parentRect() ? parentRect()->rect().size() : Vector2{};
    // The formula of rect() solved for sizeDelta: 780 wanted in a parent 800 wide with anchors 0
    // and 1 gives -20.
    sizeDelta = {s.x - ps.x * (anchorMax.x - anchorMin.x), s.y - ps.y * (anchorMax.y - anchorMin.y)};
}

Vector2 RectTransform::anchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    // The pivot picks the point between the anchors: 0.2 and 0.6 with pivot 0.5 give 0.4 of the
    // parent's width.
    Vector2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x, anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vector2 RectTransform::anchoredPosition() const { return transform().localPosition().xy() - anchorReference(); }

void RectTransform::setAnchoredPosition(Vector2 p) {
    Vector2 lp = anchorReference() + p;
    Vector3 cur = transform().localPosition();
    transform().setLocalPosition({lp.x, lp.y, cur.z});
}

Rect RectTransform::screenRect() const {
    Rect r = rect();
    const Transform& t = transform();
    Vector3 c[4] = {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0}),
                    t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0})};
    Vector2 lo{c[0].x, c[0].y}, hi = lo;
    for (auto& v : c) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
    }
    return Rect::fromMinMax(lo, hi);
}

bool RectTransform::containsScreenPoint(Vector2 p) const {
    Vector3 s = transform().lossyScale();
    // A near-zero scale cannot be undone by the inverse transform below.
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
    Vector3 local = transform().InverseTransformPoint({p.x, p.y, transform().position().z});
    return rect().contains({local.x, local.y});
}

}  // namespace engine
