#include "frontend/TransitionScene.h"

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
        if (auto* image = t->overlay.get()) engine::tweens().alpha(*image, 0, t->fadeTime);
    });
}

void TransitionScene::ChangeScene(const std::string& sceneName) {
    if (auto* image = overlay.get()) engine::tweens().alpha(*image, 1, fadeTime);
    // Each call schedules its own load, as the buttons expect; the delay ignores the time scale.
    engine::delayedCall(this, fadeTime, [w = &world(), sceneName] { w->loadScene(sceneName); }, true);
}
