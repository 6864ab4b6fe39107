/*
 * Assembles the level scene in an order set by what the parts need from one another: physics step,
 * camera, car, run controller, HUD, application objects, shop catalogue and finally the road.
 * Later steps receive objects made earlier, so moving one up can leave it without its input. The
 * last calls hand the road builder to the own-song and endless set-up, which can change what it
 * lays.
 */
#include "scenes/MainScene.h"

#include <cmath>
#include <string>

#include "car/CameraFollow.h"
#include "car/PlayerMovement.h"
#include "economy/ShopManager.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "hud/LosePanel.h"
#include "hud/UIManager.h"
#include "music/ClickSound.h"
#include "music/SoundManager.h"
#include "music/SwitchSoundToggle.h"
#include "run/GameManager.h"
#include "common/TagsAndKeys.h"
#include "run/PauseOnFocusLoss.h"
#include "scenes/AppObjects.h"
#include "scenes/CarObject.h"
#include "scenes/HudLayout.h"
#include "scenes/LevelRoad.h"
#include "scenes/RoadTemplates.h"
#include "scenes/ShopLayout.h"
#include "track/RoadBuilder.h"
#include "frontend/OwnSongRun.h"
#include "frontend/RunChoice.h"
#include "tutorial/TutorialManager.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace scenes {

using namespace main_values;

float main_values::levelStep(const engine::Settings& settings) {
    return static_cast<float>(settings.getNumber("physics.levelStep", kLevelStepDefault));
}

void buildMainScene(engine::World& world) {
    // Set before anything is created; a rejected setting throws here, with no half-built scene in
    // the world.
    engine::Time::setFixedDeltaTime(levelStep(world.settings()));

    GameObject& cameraGo = world.createObject("Main Camera");
    cameraGo.setTag("MainCamera");
    cameraGo.transform().setPosition(kCameraStart);
    auto& camera = cameraGo.addComponent<engine::Camera>();
    camera.orthographicSize = kCameraHalfHeight;
    camera.backgroundColor = kCameraBackground;
    auto& follow = cameraGo.addComponent<CameraFollow>();

    // The car and the camera follower refer to each other: the car takes the follower at creation,
    // and the follower gets the car's transform straight after.
    PlayerMovement& car = addCar(world, kCarStart, &follow);
    follow.car = &car.transform();

    GameObject& runGo = world.createObject("GameManager");
    auto& gm = runGo.addComponent<GameManager>();
    gm.cameraFollow = &follow;
    gm._camera = &camera;
    gm.DoChangeColorBg = true;
    auto& countInClick = world.createObject("CountInClick", &runGo.transform()).addComponent<engine::AudioSource>();
    countInClick.setClip(click_sound::make("count-in click", 1568));
    countInClick.setGroup(engine::AudioGroup::Effects);
    gm.countInClick = &countInClick;
    runGo.addComponent<PauseOnFocusLoss>();
    gm.colorsBackground.assign(std::begin(kBackgroundColours), std::end(kBackgroundColours));

    // The buttons bind to the controller, so it must exist first; the lose panel can only be
    // passed back once the HUD is built.
    HudObjects hud = buildHud(world, Ref<GameManager>(&gm));
    gm.losePanel = hud.losePanel;
    // Application-wide objects; a reload's copies remove themselves.
    addAppObjects(world, hud.soundToggle);

    // The catalogue for the car's look; no shop is drawn here.
    auto& shop = world.createObject("ShopManager").addComponent<ShopManager>();
    shop.renderCarShop = false;
    shop.carsSprite = loadCarCatalogue();

    addOpeningRoad(world);
    // Kept by reference because both preparation calls below need this same builder.
    RoadBuilder& builder = addTrackBuilder(world);
    // A song of the player's own: its list entry, clip and road in place of the level's.
    OwnSongRun::of(world).prepareLevelScene(world, builder);
    // Endless: the player's songs join the shipped ones.
    OwnSongRun::of(world).prepareEndless(world, builder, RunChoice::of(world).endlessSongs);
}

}  // namespace scenes
