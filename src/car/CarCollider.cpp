/*
 * Turns the car's physics contacts into game effects, chosen by the other object's tag. A wall hit
 * either ends the run as a crash or, once the run is won, just stops the car. Trigger entries
 * cover section ends and starts, stars, coins and checkpoints; there the car controller acts
 * before the matching event is raised, so subscribers find it already updated. The component
 * references are optional, and a missing one only drops its own effect.
 */
#include "car/CarCollider.h"

#include "car/CameraFollow.h"
#include "car/CarSound.h"
#include "car/CarView.h"
#include "car/PlayerMovement.h"
#include "engine/AudioSource.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "common/TagsAndKeys.h"
#include "music/SoundManager.h"
#include "track/Coin.h"

using engine::Vector2;
using engine::Vector3;

void CarCollider::onCollisionEnter(engine::Collider2D& other) {
    engine::GameObject& o = other.gameObject();
    if (!o.compareTag(TagsAndKeys::WALL) && !o.compareTag(TagsAndKeys::CURVEWALL)) return;
    // After the winning star the car finishes the road: a wall there only stops it.
    if (_playerMove && _playerMove->phase() == CarPhase::finished) {
        _playerMove->StopAtWall();
        if (_carSound) _carSound->StopEngineSound();
        return;
    }
    if (_cameraFollow) _cameraFollow->ShakeCameraWhenCrash();
    if (_playerMove) _playerMove->CarCrashed();
    if (_carView) _carView->CarGotBurned();
    if (carCrash_efx) gameObject().world().instantiate(carCrash_efx, transform().position(), 0);
    if (_carSound) {
        _carSound->PlayCrashSound();
        _carSound->StopEngineSound();
    }
    // Raised last, so handlers run after the controller, look and sound have taken the crash.
    CarEvents::of(gameObject().world()).crashed.invoke();
}

void CarCollider::onTriggerEnter(engine::Collider2D& other) {
    engine::GameObject& o = other.gameObject();
    engine::World& world = gameObject().world();
    CarEvents& events = CarEvents::of(world);
    if (o.compareTag(TagsAndKeys::END_SECTION)) {
        if (_playerMove) _playerMove->ResetVelocity();
        engine::log::info("end section");
        if (_playerMove) _playerMove->GoThroughSection(o.transform().position().xy());
        events.sectionEnded.invoke();
    }
    if (o.compareTag(TagsAndKeys::BEGIN_SECTION)) {
        if (_playerMove) _playerMove->GoBeginSection();
    }
    if (o.compareTag(TagsAndKeys::STAR)) {
        // The star's position is read and sent before the star is handed to destroy.
        events.starReached.invoke(o.transform().position().xy());
        world.destroy(o);
        if (_carSound) _carSound->PlayHitStarSound();
    }
    if (o.compareTag(TagsAndKeys::COIN)) {
        if (_playerMove) _playerMove->OnCoinReached(o.transform());
        CoinPickup pickup;
        if (Coin* coin = o.getComponent<Coin>()) pickup.timeLine = coin->timeLine;
        if (SoundManager* sound = SoundManager::of(gameObject().world())) {
            // The verdict and song time are taken together at contact; without a music player both
            // stay 0 and the controller's OnEatCoin is not called.
            pickup.onTime = sound->JudgeCoinTiming();
            if (engine::AudioSource* music = sound->GetMusic()) pickup.songTime = music->time();
            if (_playerMove) _playerMove->OnEatCoin(pickup.onTime);
        }
        if (coinPickedParticles) world.instantiate(coinPickedParticles, o.transform().position(), 0);
        world.destroy(o);
        events.coinEaten.invoke(pickup);
    }
    if (o.compareTag(TagsAndKeys::CHECK_POINT)) {
        if (_playerMove) _playerMove->OnHitCheckPoint();
        events.checkPointReached.invoke();
    }
}
