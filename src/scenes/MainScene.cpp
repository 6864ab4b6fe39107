#include "scenes/MainScene.h"

#include <cmath>
#include <string>

#include "ads/MyCloudAnalytics.h"
#include "ads/MyMoney.h"
#include "ads/MySocialEvents.h"
#include "car/CameraFollow.h"
#include "car/CarCollider.h"
#include "car/CarSound.h"
#include "car/CarView.h"
#include "car/PlayerMovement.h"
#include "car/SlingDrift.h"
#include "car/SmokeScript.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/CircleCollider2D.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleEmitter.h"
#include "engine/Rigidbody2D.h"
#include "engine/Settings.h"
#include "engine/SpringJoint2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "hud/LosePanel.h"
#include "hud/UIManager.h"
#include "music/SoundManager.h"
#include "music/SwitchSoundToggle.h"
#include "run/GameManager.h"
#include "run/LifeTimeParticle.h"
#include "run/StringClass.h"
#include "run/UserData.h"
#include "scenes/CollisionLayers.h"
#include "scenes/HudLayout.h"
#include "scenes/LevelRoad.h"
#include "scenes/RoadTemplates.h"
#include "track/TrackSeams.h"
#include "track/WayInitialization.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace scenes {

namespace {

using namespace main_values;

// Puts every trigger of the road on the trigger layer once the builder has laid the road (the
// pieces' own triggers and those the builder adds), so that only the car's probe meets them; the
// walls keep the default layer. It stands after the road builder, so its start runs after the build.
class RoadLayers : public engine::Behaviour {
public:
    Ref<GameObject> openingRoad;

    void onStart() override {
        for (GameObject* root : gameObject().world().findGameObjectsWithTag(StringClass::LEVEL)) layer(*root);
        if (GameObject* road = openingRoad.get()) layer(*road);
    }

private:
    static void layer(GameObject& root) {
        for (engine::Collider2D* c : root.getComponentsInChildren<engine::Collider2D>(true))
            if (c->isTrigger()) c->setCategoryBits(kLayerRoadTrigger);
    }
};

// The calls the road makes into this scene's controllers: set while the scene lives.
class LevelSceneLinks : public engine::Behaviour {
public:
    Ref<PlayerMovement> car;
    Ref<CarView> carView;
    Ref<GameManager> runController;

    void onCreate() override {
        auto& seams = TrackSeams::get();
        Ref<PlayerMovement> carRef = car;
        Ref<CarView> viewRef = carView;
        Ref<GameManager> gm = runController;
        seams.tutorialExists = [] { return false; };
        seams.currentLevel = [] { return UserData::CurrentLevel; };
        seams.playSongAtLevel = [](int level, bool play) {
            if (SoundManager* s = SoundManager::instance.get()) s->PlaySongAtLevel(level, play);
        };
        seams.setWaysContain = [carRef](engine::Transform& root) {
            if (PlayerMovement* p = carRef.get()) p->waysContain = &root;
        };
        seams.setStarsOnPowerBar = [gm](GameObject& root) {
            if (GameManager* g = gm.get()) g->SetStarsOnPowerBar(root);
        };
        seams.onCheckPoint = [carRef](const std::vector<engine::Transform*>& flags) {
            if (PlayerMovement* p = carRef.get()) p->OnCheckPoint(flags);
        };
        seams.finishedLevel = [gm] {
            if (GameManager* g = gm.get()) g->FinishedLevel();
        };
        seams.endTutorial = nullptr;
        seams.setCarSpriteLayer = [viewRef](GameObject& carObject, int layer) {
            if (CarView* v = carObject.getComponent<CarView>()) v->SetSpriteLayer(layer);
            else if (CarView* own = viewRef.get()) own->SetSpriteLayer(layer);
        };
    }
    void onDestroy() override { TrackSeams::get().clear(); }
};

engine::AudioSource& audioChild(engine::World& world, const std::string& name, engine::Transform& parent, bool loop,
                                float volume) {
    GameObject& go = world.createObject(name, &parent);
    auto& source = go.addComponent<engine::AudioSource>();
    source.setLoop(loop);
    source.setVolume(volume);
    return source;
}

// The car's sounds are authored clips; until the sound files exist they are silent clips of
// their intended lengths, so every play and stop still runs.
engine::AudioClipPtr silentClip(const std::string& name, float seconds) {
    return engine::AudioClip::makeSilent(name, seconds);
}

// A short burst of particles that removes itself.
engine::Template burst(const char* name, engine::Color colour, float size, int count) {
    return [name, colour, size, count](GameObject& go) {
        go.setName(name);
        auto& emitter = go.addComponent<engine::ParticleEmitter>();
        emitter.startColor = colour;
        emitter.startSize = engine::ParticleRange(size * 0.5f, size);
        emitter.startLifetime = engine::ParticleRange(0.3f, 0.8f);
        emitter.startSpeed = engine::ParticleRange(1, 3);
        emitter.looping = false;
        emitter.duration = 0.1f;
        emitter.emissionRate = 0;
        emitter.autoPlay = false;
        emitter.emit(count);
        go.addComponent<LifeTimeParticle>().timeLife = 2;
    };
}

struct CarParts {
    GameObject* car = nullptr;
    PlayerMovement* movement = nullptr;
    CarCollider* collider = nullptr;
    CarView* view = nullptr;
};

CarParts buildCar(engine::World& world) {
    CarParts parts;
    GameObject& car = world.createObject("Car");
    car.setTag(StringClass::PLAYER);
    car.transform().setPosition(Vector3(kCarStart, kCarDepth));
    parts.car = &car;

    // The car's code sets velocities at events and relies on the body keeping them: no gravity
    // (the world has none), no drag, and a picture turned by the code, not by contacts.
    auto& body = car.addComponent<engine::Rigidbody2D>();
    body.setBodyType(engine::BodyType2D::Dynamic);
    body.setFixedRotation(true);
    body.setMass(kCarMass);
    body.setBullet(true);

    auto& box = car.addComponent<engine::BoxCollider2D>();
    box.setSize(kCarSize);
    box.setCategoryBits(kLayerCarBody);
    box.setMaskBits(kLayerRoadWall);

    auto& probe = car.addComponent<engine::BoxCollider2D>();
    probe.setSize({kProbeWidth, kProbeLength});
    probe.setOffset({0, -kProbeLength / 2});
    probe.setTrigger(true);
    probe.setDensity(0);
    probe.setCategoryBits(kLayerCarProbe);
    probe.setMaskBits(kLayerRoadTrigger);

    auto& spring = car.addComponent<engine::SpringJoint2D>();
    spring.setAutoConfigureDistance(false);
    spring.setFrequency(kSpringFrequency);
    spring.setDampingRatio(kSpringDamping);
    spring.enabled = false;

    auto& tether = car.addComponent<engine::LineRenderer>();
    tether.setPositionCount(2);
    tether.width = kTetherWidth;
    tether.sortingOrder = kTetherOrder;
    tether.enabled = false;

    auto& picture = car.addComponent<engine::SpriteRenderer>();
    picture.sprite = engine::Sprite("sprites/car0", kCarSize);
    picture.size = kCarSize;
    picture.sortingOrder = kCarOrder;

    // Look.
    GameObject& skids = world.createObject("SkidMarks");
    auto& view = car.addComponent<CarView>();
    for (Vector2 wheel : {kRearLeftWheel, kRearRightWheel}) {
        GameObject& w = world.createObject("Wheel", &car.transform());
        w.transform().setLocalPosition(Vector3(wheel, 0));
        view.wheels.emplace_back(&w.transform());
    }
    view.wheelRim_p = [](GameObject& go) {
        go.setName("SkidMark");
        auto& line = go.addComponent<engine::LineRenderer>();
        line.width = kSkidWidth;
        line.color = {0.05f, 0.05f, 0.05f, 0.6f};
        line.sortingOrder = kSkidOrder;
    };
    view.contain = &skids.transform();
    GameObject& sling = world.createObject("Sling", &car.transform());
    auto& slingPicture = sling.addComponent<engine::SpriteRenderer>();
    slingPicture.sprite = engine::Sprite("sprites/sling");
    slingPicture.drawMode = engine::SpriteDrawMode::Sized;  // honours the size the sling sets
    slingPicture.size = {kSlingWidth, 1};
    slingPicture.sortingOrder = kTetherOrder;
    view.slingDrift = &sling.addComponent<SlingDrift>();
    sling.setActive(false);
    parts.view = &view;

    GameObject& exhaustGo = world.createObject("Exhaust", &car.transform());
    exhaustGo.transform().setLocalPosition({0, -kCarSize.y / 2, 0});
    auto& exhaust = exhaustGo.addComponent<engine::ParticleEmitter>();
    exhaust.startColor = {0.8f, 0.8f, 0.8f, 173.0f / 255.0f};
    exhaust.startSize = engine::ParticleRange(0.1f, 0.3f);
    exhaust.startLifetime = engine::ParticleRange(0.1f, 0.4f);
    exhaust.startSpeed = engine::ParticleRange(0.2f, 0.5f);
    exhaust.emissionRate = 20;
    exhaust.sortingOrder = kSmokeOrder;
    car.addComponent<SmokeScript>().exhaust = &exhaust;

    // Sound.
    auto& sound = car.addComponent<CarSound>();
    engine::AudioSource& drift = audioChild(world, "DriftAudio", car.transform(), true, 0.6f);
    drift.setClip(silentClip("drift", 1.5f));
    engine::AudioSource& crash = audioChild(world, "CrashAudio", car.transform(), false, 1);
    crash.setClip(silentClip("crash", 1.2f));
    engine::AudioSource& coin = audioChild(world, "PickCoinAudio", car.transform(), false, 0.8f);
    coin.setClip(silentClip("coin", 0.2f));
    engine::AudioSource& engineSound = audioChild(world, "EngineSound", car.transform(), true, 0.3f);
    engineSound.setClip(silentClip("engine", 2));
    engine::AudioSource& oneShot = audioChild(world, "OneShot", car.transform(), false, 1);
    sound.driftAudio = &drift;
    sound.crashAudio = &crash;
    sound.pickCoinAudio = &coin;
    sound.engineSound = &engineSound;
    sound.oneShotSound = &oneShot;
    sound.hitStarSound = silentClip("star", 0.6f);
    sound.speedUpSound = silentClip("speedup", 0.8f);

    auto& movement = car.addComponent<PlayerMovement>();
    movement._carView = &view;
    movement._carSound = &sound;
    parts.movement = &movement;

    auto& contacts = car.addComponent<CarCollider>();
    contacts._playerMove = &movement;
    contacts._carSound = &sound;
    contacts._carView = &view;
    contacts.carCrash_efx = burst("CrashEffect", {1, 0.45f, 0.1f, 1}, 0.5f, 30);
    contacts.coinPickedParticles = burst("CoinEffect", {1, 0.85f, 0.2f, 1}, 0.25f, 12);
    parts.collider = &contacts;
    return parts;
}

void buildMusicPlayer(engine::World& world, SwitchSoundToggle* toggle) {
    // Lives across scenes: the copy a reloaded level brings along removes itself.
    GameObject& go = world.createObject("SoundManager");
    auto& player = go.addComponent<SoundManager>();
    player._soundToggle = toggle;
    player.music = &audioChild(world, "Music", go.transform(), false, 1);
    player.musicBg = &audioChild(world, "MusicBg", go.transform(), false, 0.6f);
    player._buttonClick = &audioChild(world, "ButtonClick", go.transform(), false, 1);
    player._buttonClick->setClip(silentClip("click", 0.1f));
    player.selectSound = &audioChild(world, "SelectSound", go.transform(), false, 1);
    player.selectSound->setClip(silentClip("select", 0.3f));
    player.buyingSound = &audioChild(world, "BuyingSound", go.transform(), false, 1);
    player.buyingSound->setClip(silentClip("buy", 0.5f));
    player.musicBgClips = {silentClip("menu1", 90), silentClip("menu2", 75)};
}

}  // namespace

float main_values::levelStep() {
    double step = engine::Settings::get().getNumber("physics.levelStep", kLevelStepDefault);
    if (!(step > 0) || step > 0.1)
        throw engine::SettingsError("Setting physics.levelStep must be above 0 and at most 0.1 seconds, not " +
                                    std::to_string(step));
    return static_cast<float>(step);
}

void buildMainScene(engine::World& world) {
    engine::Time::setFixedDeltaTime(levelStep());

    // Application-wide singletons; a reload's copies remove themselves.
    world.createObject("MyMoney").addComponent<MyMoney>();
    world.createObject("MySocialEvents").addComponent<MySocialEvents>();
    world.createObject("MyCloudAnalytics").addComponent<MyCloudAnalytics>();

    GameObject& cameraGo = world.createObject("Main Camera");
    cameraGo.setTag("MainCamera");
    cameraGo.transform().setPosition(kCameraStart);
    auto& camera = cameraGo.addComponent<engine::Camera>();
    camera.orthographicSize = kCameraHalfHeight;
    camera.backgroundColor = kCameraBackground;
    auto& follow = cameraGo.addComponent<CameraFollow>();

    CarParts car = buildCar(world);
    follow.car = &car.car->transform();
    car.collider->_cameraFollow = &follow;

    GameObject& runGo = world.createObject("GameManager");
    auto& gm = runGo.addComponent<GameManager>();
    gm.cameraFollow = &follow;
    gm._camera = &camera;
    gm.DoChangeColorBg = true;
    gm.colorsBackground.assign(std::begin(kBackgroundColours), std::end(kBackgroundColours));

    HudObjects hud = buildHud(world, Ref<GameManager>(&gm));
    gm.losePanel = hud.losePanel;
    buildMusicPlayer(world, hud.soundToggle);

    GameObject& opening = addOpeningRoad(world);
    GameObject& linksGo = world.createObject("LevelSceneLinks");
    auto& links = linksGo.addComponent<LevelSceneLinks>();
    links.car = car.movement;
    links.carView = car.view;
    links.runController = &gm;
    addTrackBuilder(world);
    world.createObject("RoadLayers").addComponent<RoadLayers>().openingRoad = &opening;
}

void registerGameScenes(engine::World& world) { world.registerScene(kMainScene, buildMainScene); }

}  // namespace scenes
