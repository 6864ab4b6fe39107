// The car controller's speed-up runs and the coin steering after an early coin.
#include <cmath>

#include "car/CarSound.h"
#include "car/PlayerMovement.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using engine::Transform;
using engine::Vector2;
using engine::Vector3;

void PlayerMovement::OnCoinReached(Transform& coin) {
    // Past its coin a pace means nothing (one taken a hair before the coin is as wild as the
    // speed band lets it be): the car drives at the run speed until a step paces it to the next.
    if (pacedCoin_.get() != &coin) return;
    pacedCoin_ = nullptr;
    if (endGame() || isThroughSpeed_ || tether_.swinging()) return;
    setVelocityFromMeeting(AlongTrackAtSpeed(carDirection));
}

void PlayerMovement::OnEatCoin(int onTime) {
    if (onTime == -1 && !isThroughSpeed_) SearchCoinForMoving();
}

void PlayerMovement::SearchCoinForMoving() {
    killSequence(searchCoinGetCoin_);
    engine::Ref<PlayerMovement> self(this);
    searchCoinGetCoin_ = &engine::tweens()
                            .sequence(*this)
                            .appendInterval(0.01f)
                            .appendCallback([self] {
                                if (self) self->SearchCoinStep();
                            })
                            .loops(-1)
   ;
}

void PlayerMovement::SearchCoinStep() {
    Transform* straight = SearchingStraight();
    Transform* coin = SearchingCoin(straight);
    if (!coin) return;
    if (PaceToCoin(*coin, carDirection, straight) == Pace::beatPassed) killSequence(searchCoinGetCoin_);
    ApplySpeedBand();
}

void PlayerMovement::ResetVelocity() {
    killSequence(centerSequence_);
    EndExitIfDone();
    setVelocityFromMeeting(carDirection * pace().speed);
}

void PlayerMovement::GoThroughSection(Vector2 wayPos) {
    killSequence(searchCoinGetCoin_);
    StopAfterDrift();
    EndExitIfDone();
    setVelocityFromMeeting(carDirection * pace().speed * speedThroughSection_);
    startRoutine(IEGoThroughSection(wayPos));
    isThroughSpeed_ = true;
    if (_carSound) _carSound->PlaySpeedUpSound();
}

engine::Routine PlayerMovement::IEGoThroughSection(Vector2 wayPos) {
    // One step per frame toward the run's centre line at 1 unit per second; looping here is the
    // chain of fresh routines, each doing one step.
    while (true) {
        const bool horizontal = carDirection == Vector2(1, 0) || carDirection == Vector2(-1, 0);
        Vector3 p = transform().position();
        if (horizontal ? p.y == wayPos.y : p.x == wayPos.x) co_return;
        co_await engine::NextFrame();
        p = transform().position();
        Vector3 target = horizontal ? Vector3(p.x, wayPos.y, p.z) : Vector3(wayPos.x, p.y, p.z);
        transform().setPosition(engine::Vector3::moveTowards(p, target, engine::Time::deltaTime() * 1.0f));
    }
}

void PlayerMovement::GoBeginSection() {
    isThroughSpeed_ = false;
    setVelocityFromMeeting(carDirection * pace().speed);
}
