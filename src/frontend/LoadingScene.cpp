/*
 * The per-frame update drives both the dots and the start of the load; the coroutine then waits
 * frame by frame, so the dots keep moving meanwhile.
 */
#include "frontend/LoadingScene.h"

#include <string>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "common/ProgressKeys.h"

void LoadingScene::onUpdate() {
    dotIndex += engine::Time::deltaTime() * 7;
    engine::log::info("play time = " + std::to_string(dotPlayTime) + " - " + (isLoading ? "True" : "False"));
    if (dotIndex > 3) {
        dotIndex = -3;
        ++dotPlayTime;
    }
    // Below -1 no dot is enlarged, which leaves a pause between passes; from -1 to 1 it is dot 0,
    // then dots 1 and 2.
    const int k = static_cast<int>(dotIndex);  // truncation towards zero: -0.5 is dot 0
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        engine::GameObject* dot = dots[i].get();
        if (!dot) continue;
        const float s = i == k ? bigSize : 1.0f;
        dot->transform().setLocalScale({s, s, s});
    }
    // The flag keeps later frames from starting a second load.
    if (dotPlayTime > 2 && !isLoading) {
        startRoutine(LoadMapScene());
        isLoading = true;
    }
}

engine::Routine LoadingScene::LoadMapScene() {
    const bool opened = world().preferences().hasKey(ProgressKeys::TUTORIAL_LOADED);
    const char* next = opened ? "Menu" : "Main";
    engine::log::info(std::string("loading screen: opening ") + next);
    engine::AsyncLoad load = gameObject().world().loadSceneAsync(next);
    while (!load.isDone()) co_await engine::NextFrame();
}
