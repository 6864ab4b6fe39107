/*
 * Scrolls content by moving its transform and reads its place back as a share of the hidden
 * length. The position is measured afresh from both rectangles at each call, so moves made by
 * other code count too; last_ serves only to spot changes. Drags, the wheel and the glide shift
 * the content through moveContent, then pull it back with setNormalizedPosition if it passed an
 * end. The late step handles wheel and glide first and reports the resulting position after them.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/UiGraphic.h"
#include "engine/UiPointerEvents.h"
#include "engine/UiRaycast.h"
#include "engine/World.h"

namespace engine::ui {

RectTransform* ScrollView::viewportRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject().getComponent<RectTransform>();
}

bool ScrollView::bounds(Bounds& out) const {
    RectTransform* vp = viewportRect();
    RectTransform* c = content.get();
    if (!vp || !c) return false;
    out.view = vp->rect();
    Rect cr = c->rect();
    const Transform& ct = c->transform();
    const Transform& vt = vp->transform();
    // The corners go through world space, so content and viewport may have different parents or
    // scales. A flip or half turn can swap the two corners, hence the min and max below.
    Vector3 a = vt.InverseTransformPoint(ct.TransformPoint({cr.xMin(), cr.yMin(), 0}));
    Vector3 b = vt.InverseTransformPoint(ct.TransformPoint({cr.xMax(), cr.yMax(), 0}));
    out.content = Rect::fromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
    return true;
}

Vector2 ScrollView::normalizedPosition() const {
    Bounds b;
    if (!bounds(b)) return {};
    Vector2 hidden = b.content.size() - b.view.size();
    // With the view at 0..100 and the content at -50..250, 200 units are hidden and x is (0 + 50)
    // / 200 = 0.25. The 1e-4 limit avoids dividing by nothing when the content fits.
    return {hidden.x > 1e-4f ? (b.view.xMin() - b.content.xMin()) / hidden.x : 0.0f,
            hidden.y > 1e-4f ? (b.view.yMin() - b.content.yMin()) / hidden.y : 0.0f};
}

void ScrollView::moveContent(Vector2 offset) {
    RectTransform* vp = viewportRect();
    RectTransform* c = content.get();
    if (!vp || !c) return;
    const Transform& vt = vp->transform();
    // Subtracting the transformed origin cancels the viewport's position and leaves its rotation
    // and scale.
    Vector3 worldOffset = vt.TransformPoint({offset.x, offset.y, 0}) - vt.TransformPoint({0, 0, 0});
    c->transform().setPosition(c->transform().position() + worldOffset);
}

void ScrollView::setNormalizedPosition(Vector2 n) {
    Bounds b;
    if (!bounds(b)) return;
    Vector2 hidden = b.content.size() - b.view.size();
    Vector2 offset{};
    if (hidden.x > 1e-4f) offset.x = (b.view.xMin() - clamp01(n.x) * hidden.x) - b.content.xMin();
    if (hidden.y > 1e-4f) offset.y = (b.view.yMin() - clamp01(n.y) * hidden.y) - b.content.yMin();
    moveContent(offset);
}

void ScrollView::scrollToShow(const Rect& target) {
    RectTransform* vp = viewportRect();
    RectTransform* c = content.get();
    if (!vp || !c) return;
    const Rect view = vp->screenRect(), all = c->screenRect();
    const Vector2 hidden = all.size() - view.size();
    // How far the content moves (up or right positive) to bring [lo, hi] into [viewLo, viewHi].
    auto shift = [](float lo, float hi, float viewLo, float viewHi) {
        // A target larger than the view is aligned by its low edge, as both ends cannot fit.
        if (hi - lo > viewHi - viewLo || lo < viewLo) return viewLo - lo;
        if (hi > viewHi) return viewHi - hi;
        return 0.0f;
    };
    // Screen lengths divided by the hidden screen length give a share, so no unit conversion is
    // needed. A target at 90..130 in a view of 0..100 needs a shift of -30; with 200 hidden, the
    // position rises by 0.15.
    Vector2 n = normalizedPosition();
    if (horizontal && hidden.x > 1e-4f) n.x -= shift(target.xMin(), target.xMax(), view.xMin(), view.xMax()) / hidden.x;
    if (vertical && hidden.y > 1e-4f) n.y -= shift(target.yMin(), target.yMax(), view.yMin(), view.yMax()) / hidden.y;
    setNormalizedPosition(n);
}

void ScrollView::beginDrag(Vector2 screenPoint) {
    dragging_ = true;
    lastPointer_ = screenPoint;
    // Taking hold of the content ends a glide still running.
    velocity_ = {};
    onBeginDrag.invoke();
}

void ScrollView::drag(Vector2 screenPoint) {
    if (!dragging_) return;
    RectTransform* vp = viewportRect();
    Vector2 delta = screenPoint - lastPointer_;
    lastPointer_ = screenPoint;
    if (!vp) return;
    // The pointer moves in screen pixels (world units under a canvas); the content follows it in
    // the viewport's units, then stays within its ends.
    const Transform& vt = vp->transform();
    Vector3 a = vt.InverseTransformPoint({0, 0, 0});
    Vector3 b = vt.InverseTransformPoint({delta.x, delta.y, 0});
    Vector2 local{horizontal ? b.x - a.x : 0.0f, vertical ? b.y - a.y : 0.0f};
    moveContent(local);
    // The glide's speed: the latest moves count most.
    if (float dt = Time::unscaledDeltaTime(); dt > 0) velocity_ = velocity_ * 0.5f + local * (0.5f / dt);
    Vector2 n = normalizedPosition();
    if (n.x < 0 || n.x > 1 || n.y < 0 || n.y > 1) setNormalizedPosition({clamp01(n.x), clamp01(n.y)});
}

void ScrollView::endDrag() {
    if (!dragging_) return;
    dragging_ = false;
    onEndDrag.invoke();
}

void ScrollView::onCreate() { gameObject().world().service<PointerEvents>(); }

// Keeps the starting position from being reported as a change.
void ScrollView::onStart() { last_ = normalizedPosition(); }

bool ScrollView::underWheel() const {
    const std::vector<Graphic*> hits = raycastAll(Input::wheelPosition());
    if (hits.empty()) return false;
    for (const Transform* t = &hits.front()->transform(); t; t = t->parent())
        if (t == &transform()) return true;
    return false;
}

void ScrollView::onLateUpdate() {
    const float dt = Time::unscaledDeltaTime();
    if (const float lines = Input::wheelLines(); lines != 0 && vertical && !dragging_ && underWheel()) {
        velocity_ = {};
        moveContent({0, -lines * wheelStep});
        const Vector2 n = normalizedPosition();
        setNormalizedPosition({clamp01(n.x), clamp01(n.y)});
    }
    // Speeds of 1 unit per second or less count as standing still and are cleared below, so a
    // glide comes to an end.
    if (inertia && !dragging_ && velocity_.sqrMagnitude() > 1 && dt > 0) {
        Vector2 before = normalizedPosition();
        moveContent(velocity_ * dt);
        Vector2 n = normalizedPosition();
        // An end stops the glide along its axis.
        if (n.x < 0 || n.x > 1) velocity_.x = 0;
        if (n.y < 0 || n.y > 1) velocity_.y = 0;
        if (n.x < 0 || n.x > 1 || n.y < 0 || n.y > 1) setNormalizedPosition({clamp01(n.x), clamp01(n.y)});
        if (normalizedPosition() == before) velocity_ = {};
        // Raising the rate to dt makes the slowing independent of the frame rate: at 0.135, a
        // speed of 1000 falls to 135 after one second, however many frames that took.
        velocity_ = velocity_ * std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    } else if (!dragging_) {
        velocity_ = {};
    }
    Vector2 n = normalizedPosition();
    if (n != last_) {
        last_ = n;
        onValueChanged.invoke(n);
    }
}

}  // namespace engine::ui
