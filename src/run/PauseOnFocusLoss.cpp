/*
 * Subscribes on creation to focus changes; a loss reaches GameManager's PauseGame only while a run
 * is going on and the time scale is not already 0.
 */
#include "run/PauseOnFocusLoss.h"

#include "engine/AppFocus.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "run/GameManager.h"

void PauseOnFocusLoss::onCreate() {
    gameObject().world().service<engine::AppFocus>().changed.add(*this, [this](bool focused) {
        if (focused) return;
        GameManager* run = GameManager::of(gameObject().world());
        if (!run || run->endGame() || engine::Time::timeScale() == 0) return;
        run->PauseGame();
    });
}
