#include "scenes/MainScene.h"

#include <cmath>
#include <string>

#include "car/CameraFollow.h"
#include "car/CarView.h"
#include "car/PlayerMovement.h"
#include "economy/ShopManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "hud/LosePanel.h"
#include "hud/UIManager.h"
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
#include "track/TrackSeams.h"
#include "track/RoadBuilder.h"
#include "tutorial/TutorialManager.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace scenes {

namespace {

using namespace main_values;

// The calls the road makes into this scene's car: set while the scene lives, and only those. The
// run controller, the tutorial and the persistent music player set and clear their own seams, so
// leaving the scene takes none of theirs (the music player's outlives the scene).
class LevelSceneLinks : public engine::Behaviour {
public:
    Ref<PlayerMovement> car;
    Ref<GameManager> runController;

    void onCreate() override {
        auto& seams = TrackSeams::of(gameObject().world());
        Ref<PlayerMovement> carRef = car;
        seams.setWaysContain = [carRef](engine::Transform& root) {
            if (PlayerMovement* p = carRef.get()) p->waysContain = &root;
        };
        seams.onCheckPoint = [carRef](const std::vector<engine::Transform*>& flags) {
            if (PlayerMovement* p = carRef.get()) p->OnCheckPoint(flags);
        };
        seams.setCarSpriteLayer = [](GameObject& carObject, int layer) {
            if (CarView* v = carObject.getComponent<CarView>()) v->SetSpriteLayer(layer);
        };
    }
    void onDestroy() override {
        auto& seams = TrackSeams::of(gameObject().world());
        seams.setWaysContain = nullptr;
        seams.onCheckPoint = nullptr;
        seams.setCarSpriteLayer = nullptr;
    }
};

}  // namespace

float main_values::levelStep() {
    return static_cast<float>(engine::Settings::get().getNumber("physics.levelStep", kLevelStepDefault));
}

void buildMainScene(engine::World& world) {
    engine::Time::setFixedDeltaTime(levelStep());

    GameObject& cameraGo = world.createObject("Main Camera");
    cameraGo.setTag("MainCamera");
    cameraGo.transform().setPosition(kCameraStart);
    auto& camera = cameraGo.addComponent<engine::Camera>();
    camera.orthographicSize = kCameraHalfHeight;
    camera.backgroundColor = kCameraBackground;
    auto& follow = cameraGo.addComponent<CameraFollow>();

    PlayerMovement& car = addCar(world, kCarStart, &follow);
    follow.car = &car.transform();

    GameObject& runGo = world.createObject("GameManager");
    auto& gm = runGo.addComponent<GameManager>();
    gm.cameraFollow = &follow;
    gm._camera = &camera;
    gm.DoChangeColorBg = true;
    runGo.addComponent<PauseOnFocusLoss>();
    gm.colorsBackground.assign(std::begin(kBackgroundColours), std::end(kBackgroundColours));

    HudObjects hud = buildHud(world, Ref<GameManager>(&gm));
    gm.losePanel = hud.losePanel;
    // Application-wide objects; a reload's copies remove themselves.
    addAppObjects(world, hud.soundToggle);

    // The catalogue for the car's look; no shop is drawn here.
    auto& shop = world.createObject("ShopManager").addComponent<ShopManager>();
    shop.renderCarShop = false;
    shop.carsSprite = loadCarCatalogue();

    addOpeningRoad(world);
    GameObject& linksGo = world.createObject("LevelSceneLinks");
    auto& links = linksGo.addComponent<LevelSceneLinks>();
    links.car = &car;
    links.runController = &gm;
    addTrackBuilder(world);
}

}  // namespace scenes
