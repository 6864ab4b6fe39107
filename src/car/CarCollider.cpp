#include "car/CarCollider.h"

#include "car/CameraFollow.h"
#include "car/CarSound.h"
#include "car/CarView.h"
#include "car/PlayerMovement.h"
#include "engine/AudioSource.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "hud/UIManager.h"
#include "music/SoundManager.h"
#include "run/GameManager.h"
#include "common/TagsAndKeys.h"
#include "track/Coin.h"
#include "tutorial/TutorialManager.h"

using engine::Vector2;
using engine::Vector3;

void CarCollider::onCollisionEnter(engine::Collider2D& other) {
    engine::GameObject& o = other.gameObject();
    if (!o.compareTag(TagsAndKeys::WALL) && !o.compareTag(TagsAndKeys::CURVEWALL)) return;
    if (_cameraFollow) _cameraFollow->ShakeCameraWhenCrash();
    if (_playerMove) _playerMove->CarCrashed();
    if (_carView) _carView->CarGotBurned();
    if (carCrash_efx) gameObject().world().instantiate(carCrash_efx, transform().position(), 0);
    if (_carSound) {
        _carSound->PlayCrashSound();
        _carSound->StopEngineSound();
    }
    if (TutorialManager* tm = TutorialManager::of(gameObject().world())) {
        tm->LoadTutorialScene();
    } else if (GameManager* gm = GameManager::of(gameObject().world())) {
        gm->EndGame(false);
    }
}

void CarCollider::onTriggerEnter(engine::Collider2D& other) {
    engine::GameObject& o = other.gameObject();
    engine::World& world = gameObject().world();
    if (o.compareTag(TagsAndKeys::END_SECTION)) {
        if (_playerMove) _playerMove->ResetVelocity();
        engine::log::info("end section");
        if (_playerMove) _playerMove->GoThroughSection(o.transform().position().xy());
        if (GameManager* gm = GameManager::of(gameObject().world())) gm->SwitchingColorChangeSection();
    }
    if (o.compareTag(TagsAndKeys::BEGIN_SECTION)) {
        if (_playerMove) _playerMove->GoBeginSection();
    }
    if (o.compareTag(TagsAndKeys::STAR)) {
        if (UIManager* ui = UIManager::of(gameObject().world())) ui->StarAnimation(o.transform().position().xy(), 2);
        if (GameManager* gm = GameManager::of(gameObject().world())) gm->OnFinishOneStar(2, true, true);
        world.destroy(o);
        if (_carSound) _carSound->PlayHitStarSound();
    }
    if (o.compareTag(TagsAndKeys::COIN)) {
        if (_playerMove) _playerMove->OnCoinReached(o.transform());
        CoinPickup pickup;
        if (Coin* coin = o.getComponent<Coin>()) pickup.timeLine = coin->timeLine;
        if (SoundManager* sound = SoundManager::of(gameObject().world())) {
            pickup.onTime = sound->JudgeCoinTiming();
            if (engine::AudioSource* music = sound->GetMusic()) pickup.songTime = music->time();
            if (_playerMove) _playerMove->OnEatCoin(pickup.onTime);
        }
        if (coinPickedParticles) world.instantiate(coinPickedParticles, o.transform().position(), 0);
        world.destroy(o);
        if (GameManager* gm = GameManager::of(gameObject().world())) gm->TakeCoin();
        coinEaten.invoke(pickup);
    }
    if (o.compareTag(TagsAndKeys::CHECK_POINT)) {
        if (_playerMove) _playerMove->OnHitCheckPoint();
        if (UIManager* ui = UIManager::of(gameObject().world())) ui->ShowCheckPointText();
    }
}
