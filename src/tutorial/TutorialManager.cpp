#include "tutorial/TutorialManager.h"

#include <string>

#include "car/CameraFollow.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "music/SoundManager.h"
#include "track/TrackSeams.h"

void TutorialManager::onCreate() {
    instance = this;
    engine::Ref<TutorialManager> self(this);
    TrackSeams& seams = TrackSeams::get();
    seams.tutorialExists = [self] { return static_cast<bool>(self); };
    seams.endTutorial = [self] {
        if (self) self->EndTutorial();
    };
}

void TutorialManager::onDestroy() {
    if (instance.get() == this) instance = nullptr;
    TrackSeams& seams = TrackSeams::get();
    seams.tutorialExists = nullptr;
    seams.endTutorial = nullptr;
}

void TutorialManager::EndTutorial() {
    if (cameraFollow) cameraFollow->active = false;
    if (winPanel) winPanel->setActive(true);
    if (SoundManager* sound = SoundManager::instance.get()) sound->StopMusic();
}

void TutorialManager::LoadTutorialScene() {
    engine::World& world = gameObject().world();
    std::string name = world.activeSceneName();
    world.loadScene(name);
}
