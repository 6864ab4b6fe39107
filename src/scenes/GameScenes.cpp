#include "scenes/GameScenes.h"

#include "scenes/LoadingScreen.h"
#include "scenes/MainScene.h"
#include "scenes/MenuLayout.h"

namespace scenes {

void registerGameScenes(engine::World& world) {
    world.registerScene(kLoadingScene, buildLoadingScene);
    world.registerScene(kMenuScene, buildMenuScene);
    world.registerScene(kMainScene, buildMainScene);
}

}  // namespace scenes
