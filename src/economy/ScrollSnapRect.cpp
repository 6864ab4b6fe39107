/*
 * Moves the car row so that a chosen card comes into place, at once when the row is hidden and
 * otherwise by a routine that advances it frame by frame. onCreate finds the scroll view and hooks
 * its drag event, so it has to run before SetPosAt can have an effect.
 */
#include "economy/ScrollSnapRect.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

void ScrollSnapRect::onCreate() {
    _scrollRect = gameObject().getComponent<engine::ui::ScrollView>();
    if (auto* view = _scrollRect.get()) {
        // The handler goes through a Ref and checks it, so it does not depend on a bare this
        // pointer.
        engine::Ref<ScrollSnapRect> self(this);
        view->onBeginDrag.add(this, [self] {
            if (auto* s = self.get()) s->OnBeginDrag();
        });
    }
}

void ScrollSnapRect::SetPosAt(int index, float speed) {
    if (speed == 0) speed = scrollSpeed;
    auto* view = _scrollRect.get();
    if (!view || !view->content) return;
    const engine::Vector2 at = view->content->anchoredPosition();
    // Card 2 gives x = 20 - 368 x 2 = -716; y keeps its present value.
    const engine::Vector2 target{kFirstCardX - kCardPitch * static_cast<float>(index), at.y};
    // A hidden row has nothing to show moving: it stands at the card when it opens.
    if (!isActiveAndEnabled()) {
        view->content->setAnchoredPosition(target);
        return;
    }
    startRoutine(ScrollTo(target, speed));
}

engine::Routine ScrollSnapRect::ScrollTo(engine::Vector2 target, float speed) {
    while (true) {
        auto* view = _scrollRect.get();
        if (!view || !view->content) co_return;
        engine::RectTransform& content = *view->content;
        if ((content.anchoredPosition() - target).magnitude() <= 0.1f) co_return;
        co_await engine::NextFrame();
        if (!view->content) co_return;
        const engine::Vector2 at = view->content->anchoredPosition();
        // Speed times frame time is the step: 2000 at 0.02 s moves 40 units, and moveTowards does
        // not pass the target.
        view->content->setAnchoredPosition(
            engine::Vector2::moveTowards(at, target, speed * engine::Time::deltaTime()));
    }
}

void ScrollSnapRect::OnBeginDrag() { stopAllRoutines(); }
