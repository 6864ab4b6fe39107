/*
 * Ties each scene name to the function that builds it, so the world can open a scene by name
 * without knowing its builder.
 */
#include "scenes/GameScenes.h"

#include "scenes/LoadingScreen.h"
#include "scenes/MainScene.h"
#include "scenes/MenuLayout.h"
#include "scenes/TutorialScene.h"

namespace scenes {

void registerGameScenes(engine::World& world) {
    world.registerScene(kLoadingScene, buildLoadingScene);
    world.registerScene(kMenuScene, buildMenuScene);
    world.registerScene(kMainScene, buildMainScene);
    world.registerScene(kTutorialScene, buildTutorialScene);
}

}  // namespace scenes
