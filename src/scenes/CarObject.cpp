/*
 * Assembles the player's car: one object carrying picture, body, two colliders, spring, tether and
 * controllers, with wheels, sling, sounds and exhaust as children. View and sound components are
 * made first, because PlayerMovement and CarCollider are handed pointers to them; ReleaseJudge and
 * CoinChime then get the movement. Effects and skid marks are passed as templates, functions that
 * fill in the object they are given. Spring, tether and sling start switched off.
 */
#include "scenes/CarObject.h"

#include "car/CameraFollow.h"
#include "car/CarCollider.h"
#include "car/CarSound.h"
#include "car/CoinChime.h"
#include "car/CarView.h"
#include "car/PlayerMovement.h"
#include "car/ReleaseJudge.h"
#include "car/SlingDrift.h"
#include "car/SmokeScript.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider2D.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleEmitter.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/SpriteRenderer.h"
#include "run/LifetimeParticle.h"
#include "common/TagsAndKeys.h"
#include "scenes/CollisionLayers.h"
#include "scenes/EffectSounds.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace scenes {
namespace {

// Each sound sits on a child object of the car, so it moves with the car and plays from its own
// source.
engine::AudioSource& addSound(GameObject& car, const char* name, engine::AudioClipPtr clip, bool loop) {
    GameObject& o = car.world().createObject(name, &car.transform());
    auto& source = o.addComponent<engine::AudioSource>();
    source.setClip(std::move(clip));
    source.setLoop(loop);
    return source;
}

// A burst of particles that removes itself.
engine::Template effectTemplate(const char* name, engine::Color color, float lifetime) {
    // name is captured as a bare pointer, so it must outlive the template; the string literals
    // passed below do.
    return [name, color, lifetime](GameObject& go) {
        go.setName(name);
        auto& emitter = go.addComponent<engine::ParticleEmitter>();
        emitter.startColor = color;
        emitter.startSize = engine::ParticleRange(0.2f, 0.5f);
        // lifetime serves twice: as the longest a particle lives and as the seconds until
        // LifetimeParticle destroys the object. It must not be under 0.3, or the range would be
        // reversed; the coin burst passes 0.5, giving 0.3 to 0.5.
        emitter.startLifetime = engine::ParticleRange(0.3f, lifetime);
        emitter.looping = false;
        emitter.duration = 0.2f;
        emitter.sortingOrder = 6;
        go.addComponent<LifetimeParticle>().timeLife = lifetime;
    };
}

engine::Template skidMarkTemplate() {
    return [](GameObject& go) {
        go.setName("WheelRim");
        auto& line = go.addComponent<engine::LineRenderer>();
        line.width = kSkidWidth;
        line.color = engine::Color{0.1f, 0.1f, 0.1f, 0.6f};
        line.sortingOrder = 1;
    };
}

}  // namespace

PlayerMovement& addCar(engine::World& world, Vector2 position, CameraFollow* follow) {
    GameObject& car = world.createObject("Car");
    car.setTag(TagsAndKeys::PLAYER);
    car.transform().setPosition(Vector3(position, kCarDepth));

    auto& picture = car.addComponent<engine::SpriteRenderer>();
    picture.sprite = engine::Sprite("car0", kCarSize);
    picture.size = kCarSize;
    // Drawing order from the bottom: skid marks 1, tether, sling and smoke 4, car 5, particle
    // bursts 6.
    picture.sortingOrder = 5;

    // Waits kinematic until the first release makes it dynamic; no gravity, no drag, and its
    // heading is the controller's to set.
    auto& body = car.addComponent<engine::Rigidbody2D>();
    body.setBodyType(engine::BodyType2D::Kinematic);
    body.setFixedRotation(true);
    body.setBullet(true);

    auto& hull = car.addComponent<engine::BoxCollider2D>();
    hull.setSize(kCarSize);
    hull.setCategoryBits(kLayerCarBody);
    // The hull meets road walls and the probe below meets road triggers, so the two boxes keep
    // separate jobs on one body.
    hull.setMaskBits(kLayerRoadWall);

    auto& probe = car.addComponent<engine::BoxCollider2D>();
    probe.setSize({kProbeWidth, kProbeLength});
    // The centre is shifted so that the box starts kProbeSetBack behind the car's origin and
    // reaches back by its full length. A length of 2 and a set-back of 0.5 would centre it at
    // -1.5, covering -0.5 to -2.5.
    probe.setOffset({0, -kProbeLength / 2 - kProbeSetBack});
    probe.setCategoryBits(kLayerCarProbe);
    probe.setMaskBits(kLayerRoadTrigger);

    auto& spring = car.addComponent<engine::SpringJoint2D>();
    spring.setFrequency(kSpringFrequency);
    spring.setDampingRatio(kSpringDamping);
    spring.enabled = false;

    auto& tether = car.addComponent<engine::LineRenderer>();
    tether.setPositionCount(2);
    tether.width = kTetherWidth;
    tether.sortingOrder = 4;
    tether.color = kTetherColour;
    tether.enabled = false;

    auto& view = car.addComponent<CarView>();
    // Positions are local to the car; only the two rear wheels are given to the view.
    for (Vector2 w : {kRearLeftWheel, kRearRightWheel}) {
        GameObject& wheel = world.createObject("Wheel", &car.transform());
        wheel.transform().setLocalPosition(Vector3(w, 0));
        view.wheels.emplace_back(&wheel.transform());
    }
    view.wheelRim_p = skidMarkTemplate();
    // Created without a parent, unlike the wheels and sling, so marks put under it do not move
    // with the car.
    view.contain = &world.createObject("SkidMarks").transform();
    GameObject& sling = world.createObject("Sling", &car.transform());
    auto& slingPicture = sling.addComponent<engine::SpriteRenderer>();
    slingPicture.sprite = engine::Sprite("sling", {0.3f, 1});
    slingPicture.drawMode = engine::SpriteDrawMode::Sized;
    slingPicture.size = {0.3f, 1};
    slingPicture.sortingOrder = 4;
    view.slingDrift = &sling.addComponent<SlingDrift>();
    sling.setActive(false);

    auto& sound = car.addComponent<CarSound>();
    sound.driftAudio = &addSound(car, "driftAudio", effectClip(world, "drift", 1.0f), true);
    sound.crashAudio = &addSound(car, "crashAudio", effectClip(world, "crash", 1.2f), false);
    sound.pickCoinAudio = &addSound(car, "pickCoinAudio", effectClip(world, "coin", 0.25f), false);
    // The car has no engine sound of its own: the song carries the drive.
    sound.engineSound = &addSound(car, "engineSound", engine::AudioClip::makeSilent("engine", 3), true);
    sound.oneShotSound = &addSound(car, "oneShotSound", engine::AudioClip::makeSilent("oneShot", 0.1f), false);
    sound.hitStarSound = effectClip(world, "star", 0.7f);
    sound.speedUpSound = effectClip(world, "speedUp", 0.8f);

    GameObject& exhaust = world.createObject("Exhaust", &car.transform());
    exhaust.transform().setLocalPosition({0, -0.95f, 0});
    auto& smoke = exhaust.addComponent<engine::ParticleEmitter>();
    smoke.sortingOrder = 4;
    // A thin grey puff behind the car, sized and timed as the look's default preset.
    smoke.startSize = engine::ParticleRange(0.1f, 0.3f);
    smoke.startLifetime = engine::ParticleRange(0.1f, 0.4f);
    smoke.startSpeed = engine::ParticleRange(0.2f, 0.8f);
    // The alpha of 173/255 is about 0.68, so the puff is partly see-through.
    smoke.startColor = engine::Color{0.85f, 0.85f, 0.9f, 173.0f / 255.0f};
    smoke.emissionRate = 30;
    car.addComponent<SmokeScript>().exhaust = &smoke;

    auto& movement = car.addComponent<PlayerMovement>();
    movement._carView = &view;
    movement._carSound = &sound;

    auto& contacts = car.addComponent<CarCollider>();
    contacts._playerMove = &movement;
    contacts._carSound = &sound;
    contacts._carView = &view;
    contacts._cameraFollow = follow;
    contacts.carCrash_efx = effectTemplate("CarCrash", engine::Color{1, 0.45f, 0.1f, 1}, 1.0f);
    contacts.coinPickedParticles = effectTemplate("CoinPicked", engine::Color{1, 0.85f, 0.2f, 1}, 0.5f);

    car.addComponent<ReleaseJudge>().movement = &movement;

    auto& chime = car.addComponent<CoinChime>();
    // Made with the same arguments as pickCoinAudio's clip, but held as a clip rather than on a
    // source.
    chime.chime = effectClip(world, "coin", 0.25f);
    chime.movement = &movement;
    return movement;
}

}  // namespace scenes
