#include "frontend/TransitionScene.h"

#include "common/ReducedMotion.h"
#include "engine/TimedCalls.h"
#include "engine/Tween.h"
#include "engine/World.h"

void TransitionScene::onCreate() {
    Singleton<TransitionScene>::onCreate();
    if (!isServingInstance()) return;
    engine::Ref<TransitionScene> self(this);
    world().sceneLoaded.add(this, [self](std::string_view) {
        auto* t = self.get();
        if (!t) return;
        if (auto* image = t->overlay.get()) t->fade(*image, 0);
    });
}

void TransitionScene::ChangeScene(const std::string& sceneName) {
    if (auto* image = overlay.get()) fade(*image, 1);
    // Each call schedules its own load, as the buttons expect; the delay ignores the time scale.
    engine::delayedCall(this, fadeTime, [w = &world(), sceneName] { w->loadScene(sceneName); }, true);
}

// Reduced motion: the same time, eased in and out, so the screen never drops to black at once.
void TransitionScene::fade(engine::ui::Image& image, float to) {
    engine::Tween& t = engine::tweens().alpha(image, to, fadeTime);
    if (reduced_motion::on(world())) t.ease(engine::Ease::InOutSine);
}
