/*
 * Follows one pointer gesture from press to release, and answers which widget a point would click.
 * At the press the front graphic yields both a click target and a drag target, held as references
 * until the release; crossing the threshold gives the gesture to the scroll view and drops the
 * click. Lookups climb the parents from the front hit alone, so a front graphic without a handler
 * blocks whatever lies behind it.
 */
#include "engine/UiPointerEvents.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ScrollView.h"
#include "engine/Toggle.h"
#include "engine/UiGraphic.h"
#include "engine/UiRaycast.h"
#include "engine/World.h"

namespace engine::ui {
namespace {

// Asks only whether the widget is enabled, not whether it can be clicked now, so one that refuses
// clicks still takes the press from handlers above it. On a shared object the Button wins.
Behaviour* clickHandlerOf(GameObject& start) {
    for (GameObject* o = &start; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        if (auto* b = o->getComponent<Button>(); b && b->isEnabled()) return b;
        if (auto* t = o->getComponent<Toggle>(); t && t->isEnabled()) return t;
    }
    return nullptr;
}

ScrollView* dragHandlerOf(GameObject& start) {
    for (GameObject* o = &start; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (auto* s = o->getComponent<ScrollView>(); s && s->isEnabled()) return s;
    return nullptr;
}

}  // namespace

PointerEvents::PointerEvents(World& world) : world_(world) { world_.addFrameService(this, FramePhase::AfterUpdate); }

PointerEvents::~PointerEvents() { world_.removeFrameService(this); }

Behaviour* PointerEvents::clickTargetAt(Vector2 screenPoint) {
    auto hits = raycastAll(screenPoint);
    return hits.empty() ? nullptr : clickHandlerOf(hits.front()->gameObject());
}

Behaviour* PointerEvents::clickTargetUnderPointer(World& world) {
    const Vector2 p = Input::pointerPosition();
    PointerEvents* events = world.findService<PointerEvents>();
    if (!events) return clickTargetAt(p);
    Hover& h = events->hover_;
    const bool held = Input::pointerHeld();
    // The cached target is a Ref, so a widget destroyed under a resting pointer reads as null.
    if (!h.known || h.point != p || h.held != held) h = {true, p, held, Ref<Behaviour>(clickTargetAt(p))};
    return h.target.get();
}

void PointerEvents::onFrame(float) {
    Vector2 p = Input::pointerPosition();
    if (Input::pointerDown()) {
        auto hits = raycastAll(p);
        pressed_ = hits.empty() ? nullptr : clickHandlerOf(hits.front()->gameObject());
        dragTarget_ = hits.empty() ? nullptr : dragHandlerOf(hits.front()->gameObject());
        pressPoint_ = p;
        dragging_ = false;
    }
    // The release frame counts too, so a fast flick that passes the threshold only in its last
    // frame is still a drag and not a click.
    if (ScrollView* sv = dragTarget_.get(); sv && (Input::pointerHeld() || Input::pointerUp())) {
        if (!dragging_ && Vector2::distance(p, pressPoint_) >= dragThreshold && sv->isActiveAndEnabled()) {
            dragging_ = true;
            pressed_ = nullptr;  // a drag is no click
            // Starting from the press point and then dragging to `p` in the same frame keeps the
            // distance covered before the threshold was reached.
            sv->beginDrag(pressPoint_);
        }
        if (dragging_) sv->drag(p);
    }
    if (Input::pointerUp()) {
        if (dragging_) {
            if (ScrollView* sv = dragTarget_.get()) sv->endDrag();
        } else if (Behaviour* pressed = pressed_.get()) {
            auto hits = raycastAll(p);
            Behaviour* under = hits.empty() ? nullptr : clickHandlerOf(hits.front()->gameObject());
            if (under == pressed) {
                if (auto* b = dynamic_cast<Button*>(pressed)) b->click();
                else if (auto* t = dynamic_cast<Toggle*>(pressed)) t->click();
            }
        }
        pressed_ = nullptr;
        dragTarget_ = nullptr;
        dragging_ = false;
    }
}

}  // namespace engine::ui
