/*
 * Starts an endless tween that scales a label between 1 and 0.9, half a second each way, unless
 * reduced motion is on.
 */
#include "frontend/TapToStartAnimation.h"

#include "common/ReducedMotion.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"

void TapToStartAnimation::onStart() {
    if (reduced_motion::on(world())) return;
    // Held as a Ref, so a tween step does nothing once the component is gone.
    engine::Ref<TapToStartAnimation> self(this);
    engine::tweens()
        .value(*this, engine::Vector2{1, 1}, engine::Vector2{0.9f, 0.9f}, 0.5f,
               [self](engine::Vector2 v) {
                   if (auto* s = self.get()) s->TapToStartScale(v);
               })
        .ease(engine::Ease::Linear)
        .loops(-1, engine::LoopType::PingPong);
}

void TapToStartAnimation::TapToStartScale(engine::Vector2 value) {
    if (auto* text = _text.get()) text->transform().setLocalScale({value.x, value.y, 1});
}
