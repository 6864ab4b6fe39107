// The car controller's release: freeing the spring, the exit gate and exit routine, the centring
// step, and the road-following primitives shared with the coin steering (straight search, coin
// search, beat pacing, speed band).
#include <algorithm>
#include <cmath>
#include <memory>

#include "car/CarSound.h"
#include "car/CarView.h"
#include "car/CarCoaching.h"
#include "car/PlayerMovement.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "common/TagsAndKeys.h"
#include "track/Coin.h"
#include "track/DriftPoint.h"
#include "track/Way.h"

using engine::Transform;
using engine::Vector2;

namespace {
const Vector2 kRight{1, 0}, kLeft{-1, 0}, kUp{0, 1}, kDown{0, -1};
bool isHorizontal(Vector2 d) { return d == kRight || d == kLeft; }
float dist3(const Transform& a, const Transform& b) { return (a.position() - b.position()).magnitude(); }
}  // namespace

void PlayerMovement::OnEndDragDrift() {
    if (const CarCoaching& coach = CarCoaching::of(gameObject().world()); coach.coaching() && coach.input != InputType::endDrag)
        return;
    if (!tether_.swinging() || endGame()) return;
    DriftPoint* anchor = tether_.anchor();
    if (!anchor) return;
    if (_carView) _carView->HideSling();
    if (driftSpring_) {
        driftSpring_->setAutoConfigureDistance(true);
        driftSpring_->enabled = false;
    }
    if (carRigid_) carRigid_->setAngularVelocity(0);
    carDirection = anchor->direction;
    if (_carView) _carView->DeleteWheelRims();
    if (_carSound) _carSound->StopDriftSound();
    Vector2 vc = velocity().normalized();
    Vector2 direct = anchor->direction;
    if (!tether_.isPassed(anchor)) {
        if (anchor->type == DriftType::roundAbout) {
            direct = CarTether::RoundaboutExit(vc);
            carDirection = direct;
            CarTether::CloseRoundaboutEntry(*anchor);
        }
        anchor->endTouchAction.invoke();
        tether_.Pass(*anchor);
    }
    AfterDrift(direct, vc, anchor->clockwise);
    tether_.Release();
    OnCarEvent(afterDriftRoutine_ ? CarEvent::releasedOntoExit : CarEvent::releasedFree);
}

float PlayerMovement::AngleBetweenVector2(Vector2 vec1, Vector2 vec2) {
    float a = Vector2::angle(vec1, vec2);
    Vector2 perp(-vec1.y, vec1.x);
    return Vector2::dot(perp, vec2) < 0 ? -a : a;
}

void PlayerMovement::AfterDrift(Vector2 direct, Vector2 vecContinue, bool clockwise) {
    float a = AngleBetweenVector2(vecContinue, direct) * (clockwise ? 1.0f : -1.0f);
    if (-75.0f < a && a < 75.0f) {
        StopAfterDrift();
        afterDriftRoutine_ = startRoutine(DriftVelocity(direct, vecContinue));
    }
}

void PlayerMovement::EndExitIfDone() {
    if (!centerSequence_ && !afterDriftRoutine_) OnCarEvent(CarEvent::exitEnded);
}

void PlayerMovement::StopAfterDrift() {
    if (afterDriftRoutine_) stopRoutine(afterDriftRoutine_);
    afterDriftRoutine_ = {};
}

engine::Routine PlayerMovement::DriftVelocity(Vector2 direct, Vector2 vecContinue) {
    auto state = std::make_shared<DriftVelocityState>();
    state->direct = direct;
    const int count = 20;
    Vector2 vecOffset = isHorizontal(direct) ? Vector2(0, -1.25f * vecContinue.y) / static_cast<float>(count)
                                             : Vector2(-1.25f * vecContinue.x, 0) / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        co_await engine::Wait(0.015f);
        Transform* straight = SearchingStraight();
        setVelocity(velocity() + vecOffset * pace().speed);
        if (Transform* coin = SearchingCoin(straight)) {
            if (PaceToCoin(*coin, direct, straight) == Pace::beatPassed) setVelocity(carDirection * pace().speed);
        } else {
            // No coin left to pace by: the sling's exit speed must not carry on down the
            // straight, so drive it at the run speed as the centring step does.
            SetAlongTrackSpeed(direct);
        }
        ApplySpeedBand();
    }
    state->timer2 = 0;
    state->prevCoin = nullptr;
    killSequence(centerSequence_);
    engine::Ref<PlayerMovement> self(this);
    centerSequence_ = &engine::tweens()
                         .sequence(*this)
                         .appendInterval(0.01f)
                         .appendCallback([self, state] {
                             if (self) self->CenterStep(state);
                         })
                         .loops(-1)
;
}

void PlayerMovement::CenterStep(const std::shared_ptr<DriftVelocityState>& state) {
    if (DriftPoint* inReach = tether_.anchor(); tether_.tiedTo().get() != inReach && inReach &&
        (inReach->transform().position().xy() - carPos()).magnitude() < searchRadius) {
        killSequence(centerSequence_);
        EndExitIfDone();
    }
    Transform* straight = SearchingStraight();
    if (straight) {
        state->timer2 += 0.01f;
        Vector2 v = velocity();
        if (isHorizontal(state->direct)) {
            v.y = std::clamp((straight->position().y - carPos().y) / 0.2f, -3.0f, 3.0f);
        } else {
            v.x = std::clamp((straight->position().x - carPos().x) / 0.2f, -3.0f, 3.0f);
        }
        setVelocity(v);
        if (Transform* coin = SearchingCoin(straight)) {
            // Paced once per coin: on the first step, and again when the coin it paced toward is
            // gone. Paced only once per straight, a pace taken toward a coin a few ms away (the
            // first step often meets one) would be held to the straight's end. Where the coin
            // cannot pace the car (its beat is past, or the straight's centre is behind the car),
            // the car drives at the run speed, at which the road is laid to the beats.
            if (state->timer2 < 0.02f || state->prevCoin.get() != coin) {
                state->prevCoin = coin;
                if (PaceToCoin(*coin, state->direct, straight) != Pace::paced) SetAlongTrackSpeed(state->direct);
            }
        } else {
            SetAlongTrackSpeed(state->direct);
        }
    } else {
        engine::log::info("Khong tim thay duong");
        setVelocity(carDirection * pace().speed);
        killSequence(centerSequence_);
        EndExitIfDone();
    }
    ApplySpeedBand();
}

void PlayerMovement::SetAlongTrackSpeed(Vector2 direct) { setVelocity(AlongTrackAtSpeed(direct)); }

Vector2 PlayerMovement::AlongTrackAtSpeed(Vector2 direct) const {
    Vector2 along = carDirection * pace().speed;
    Vector2 w = velocity();
    if (isHorizontal(direct)) {
        w.x = along.x;
    } else {
        w.y = along.y;
    }
    return w;
}

PlayerMovement::Pace PlayerMovement::PaceToCoin(Transform& coin, Vector2 direction, Transform* straight) {
    // The beat is Δ seconds of song away; with the song's pitch raised by the speed ramp the song
    // runs faster than game time, and the car covers the distance in Δ / pitch seconds of its own.
    float delta = coin.gameObject().getComponent<Coin>()->timeLine - SongTime();
    if (!(delta > 0)) return Pace::beatPassed;
    // The pace sets the along-track speed and the coin's bar spans the road, so only the
    // along-track distance counts: a car off the centre line (still drawn in after a sling) would
    // take its sideways offset for road left, most of all on the last stretch before the coin.
    float d = std::fabs(Vector2::dot(coin.position().xy() - carPos(), direction));
    if (!ApplyBeatPacing(direction, d * SongPitch() / delta, straight)) return Pace::centreBehind;
    pacedCoin_ = &coin;
    return Pace::paced;
}

bool PlayerMovement::ApplyBeatPacing(Vector2 direction, float pace, Transform* straight) {
    if (!straight) return false;
    Vector2 s = straight->position().xy();
    Vector2 car = carPos();
    Vector2 v = velocity();
    if (direction == kRight && s.x - car.x > 0) {
        setVelocity({pace, v.y});
    } else if (direction == kLeft && car.x - s.x > 0) {
        setVelocity({-pace, v.y});
    } else if (direction == kUp && s.y - car.y > 0) {
        setVelocity({v.x, pace});
    } else if (direction == kDown && car.y - s.y > 0) {
        setVelocity({v.x, -pace});
    } else {
        return false;
    }
    return true;
}

void PlayerMovement::ApplySpeedBand() {
    Vector2 v = velocity();
    float len = v.magnitude();
    if (len > 1.5f * pace().speed) {
        v = v * (1.5f * pace().speed / len);
        len = 1.5f * pace().speed;
    }
    if (len > 0 && len < 0.5f * pace().speed) v = v * (0.5f * pace().speed / len);
    setVelocity(v);
}

Transform* PlayerMovement::SearchingStraight() {
    Transform* road = waysContain.get();
    if (!road) return nullptr;
    Transform* best = nullptr;
    float bestDistance = 1000;
    const Transform& car = transform();
    for (int i = wayPass; i <= road->childCount() - 1 && i < wayPass + 10; ++i) {
        Transform* child = road->child(i);
        if (!child || !child->gameObject().compareTag(TagsAndKeys::WALL)) continue;
        if (const Way* way = child->gameObject().getComponent<Way>(); way && !way->inStraightSearch) continue;
        float d = dist3(*child, car);
        if (d < bestDistance && child->position().z > car.position().z) {
            best = child;
            bestDistance = d;
            wayPass = i;
        }
    }
    return best;
}

Transform* PlayerMovement::SearchingCoin(Transform* parentStraight) {
    const Transform& car = transform();
    if (!parentStraight) {
        Transform* road = waysContain.get();
        if (!road) return nullptr;
        float best = 1000;
        for (Transform* piece : road->children()) {
            for (Transform* grand : piece->children()) {
                if (grand->childCount() == 0) continue;
                float d = dist3(*grand, car);
                if (d < best) {
                    best = d;
                    parentStraight = grand;
                }
            }
        }
        if (!parentStraight) return nullptr;
    }
    Transform* result = nullptr;
    float bestDistance = 1000;
    for (Transform* child : parentStraight->children()) {
        if (child->gameObject().pendingDestroy()) continue;
        float d = dist3(*child, car);
        if (d < bestDistance && child->gameObject().getComponent<Coin>()) {
            result = child;
            bestDistance = d;
        }
    }
    return result;
}
