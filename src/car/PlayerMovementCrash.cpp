// The car controller's crash, checkpoint start and revive.
#include <cmath>

#include "car/CarEvents.h"
#include "car/CarView.h"
#include "car/PlayerMovement.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/World.h"
#include "music/LogNumber.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/LevelWays.h"
#include "track/Way.h"

using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {
std::string vectorText(Vector3 v) {
    return "(" + logNumber(v.x) + ", " + logNumber(v.y) + ", " + logNumber(v.z) + ")";
}
}  // namespace

void PlayerMovement::CarCrashed() {
    StopAtWall();
    OnCarEvent(CarEvent::crashed);
}

void PlayerMovement::StopAtWall() {
    stopAllRoutines();
    afterDriftRoutine_ = {};
    TurnOffString();
    setVelocity({0, 0});
    if (carRigid_) {
        carRigid_->setAngularVelocity(0);
        carRigid_->setKinematic(true);
    }
    if (driftSpring_) driftSpring_->enabled = false;
    killSequence(searchCoinGetCoin_);
    killSequence(centerSequence_);
}

void PlayerMovement::OnHitCheckPoint() {
    engine::log::info("Get check Point");
    pace().checkPoint += 1;
}

void PlayerMovement::OnCheckPoint(const std::vector<Transform*>& flags) {
    if (pace().checkPoint > 0 && static_cast<int>(flags.size()) >= pace().checkPoint && flags[pace().checkPoint - 1]) {
        Transform& flag = *flags[pace().checkPoint - 1];
        Vector3 fp = flag.position();
        transform().setPosition({fp.x, fp.y, -2});
        if (engine::Camera* cam = engine::Camera::main()) {
            Vector3 cp = cam->transform().position();
            cam->transform().setPosition({fp.x, fp.y, cp.z});
        }
        if (auto* box = flag.gameObject().getComponent<engine::BoxCollider2D>()) box->enabled = false;
        if (auto start = CarRestart::StartAtFlag(flag, waysContain.get())) {
            faceAlong(start->facing);
            carDirection = start->facing;
            wayPass = start->wayPass;
            restart_.setCheckPointTime(start->songTime);
            if (start->starsBefore > 0) CarEvents::of(gameObject().world()).starsBeforeCheckPoint.invoke(start->starsBefore);
        }
    }
    restart_.CheckPointLaid();
}

void PlayerMovement::RevivePlayer() {
    if (_carView) _carView->CarRevive();
    const Vector2 backAt = restart_.revivePosition(), facing = restart_.reviveDirection();
    transform().setPosition({backAt.x, backAt.y, -1});
    if (tether_.anchor() && waysContain) {
        if (auto straight = CarRestart::StraightBefore(*tether_.anchor(), *waysContain)) {
            transform().setPosition({straight->position.x, straight->position.y, transform().position().z});
            restart_.setReviveTime(straight->songTime);
            wayPass = straight->wayPass;
        }
    }
    engine::log::info("transform.position " + vectorText(transform().position()));
    StopAfterDrift();
    tether_.Untie();
    carDirection = facing;
    setVelocity({0, 0});
    if (carRigid_) carRigid_->setAngularVelocity(0);
    restart_.Revived();
    if (DriftPoint* anchor = tether_.anchor()) anchor->reviveAction.invoke();
    engine::log::info("driftPointPass = null;");
    tether_.ForgetPassed();
    transform().setPosition(transform().position() - Vector3(facing.x, facing.y, 0));
    faceAlong(facing);
    isStarted = false;
    OnCarEvent(CarEvent::revived);
    engine::Ref<PlayerMovement> self(this);
    startRoutine(DependAction(0.5f, [self] {
        if (self) self->OnCarEvent(CarEvent::recovered);
    }));
}

// Both parameters are taken by value, so the coroutine keeps its own copies across the wait.
engine::Routine PlayerMovement::DependAction(float time, std::function<void()> action) {
    co_await engine::Wait(time);
    action();
}

void PlayerMovement::OnGoHome() { pace().checkPoint = 0; }

bool PlayerMovement::HasLeftRoad() {
    Transform* road = waysContain.get();
    if (!road) return false;
    // Far enough from every piece's centre that no straight or bend can hold the car: a car on a
    // straight is within half its length of the centre, one swung on a bend within the bend's
    // half diagonal plus the widest reach.
    constexpr float kOffRoad = 9.0f;
    // Within this of a straight's centre the car is on it.
    constexpr float kOnStraight = 3.5f;
    const Vector2 car = carPos();
    bool near = false;
    auto look = [&](const Transform& piece, bool straight) {
        float d2 = (piece.position().xy() - car).sqrMagnitude();
        if (straight && d2 < kOnStraight * kOnStraight) beenOnRoad_ = true;
        if (d2 < kOffRoad * kOffRoad) near = true;
    };
    if (auto* ways = road->gameObject().getComponent<LevelWays>()) {
        // Only the pieces near the car, whatever the road's length.
        ways->pieces.forEachNear(*road, car, kOffRoad, look);
    } else {
        for (Transform* piece : road->children()) {
            const engine::GameObject& o = piece->gameObject();
            const bool straight = o.getComponent<Way>() != nullptr;
            if (straight || o.getComponent<Curve>()) look(*piece, straight);
        }
    }
    // The opening stretch before the first piece is not among them (other pieces may pass near
    // it): the car counts as having left only once it has been on a piece.
    return beenOnRoad_ && !near;
}

void PlayerMovement::LeaveRoad() {
    engine::log::info("the car left the road");
    CarCrashed();
    CarEvents::of(gameObject().world()).leftRoad.invoke();
}
