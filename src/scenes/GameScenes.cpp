#include "scenes/GameScenes.h"

#include "scenes/LoadingScreen.h"
#include "scenes/MainScene.h"

namespace scenes {

void registerGameScenes(engine::World& world) {
    world.registerScene(kLoadingScene, buildLoadingScene);
    world.registerScene(kMainScene, buildMainScene);
}

}  // namespace scenes
