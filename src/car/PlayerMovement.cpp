// The car controller's set-up, its per-frame step and its small operations.
#include "car/PlayerMovement.h"

#include <algorithm>
#include <cmath>

#include "car/CarCoaching.h"
#include "car/CarEvents.h"
#include "car/CarSound.h"
#include "car/CarView.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/Time.h"
#include "engine/UiRaycast.h"
#include "car/RunStatus.h"
#include "common/TagsAndKeys.h"
#include "common/WorldInstance.h"
#include "engine/World.h"
#include "music/SoundManager.h"
#include "track/DriftPoint.h"
#include "track/TrackSeams.h"

using engine::Vector2;
using engine::Vector3;

namespace {
// Turns rotation `from` toward `to` (degrees about z) by the normalised interpolation of their
// quaternions, which is how the car's picture follows its velocity.
float nlerpAngleZ(float fromDeg, float toDeg, float t) {
    const float half = 0.5f / engine::kRad2Deg;
    float w1 = std::cos(fromDeg * half), z1 = std::sin(fromDeg * half);
    float w2 = std::cos(toDeg * half), z2 = std::sin(toDeg * half);
    if (w1 * w2 + z1 * z2 < 0) {
        w2 = -w2;
        z2 = -z2;
    }
    float w = w1 + (w2 - w1) * t, z = z1 + (z2 - z1) * t;
    float len = std::sqrt(w * w + z * z);
    if (len <= 0) return toDeg;
    return 2.0f * std::atan2(z / len, w / len) * engine::kRad2Deg;
}
}  // namespace

PlayerMovement* PlayerMovement::of(const engine::World& world) { return WorldInstance<PlayerMovement>::in(world); }

void PlayerMovement::onCreate() {
    WorldInstance<PlayerMovement>::serve(gameObject().world(), this);
    carRigid_ = gameObject().getComponent<engine::Rigidbody2D>();
    driftSpring_ = gameObject().getComponent<engine::SpringJoint2D>();
    lineRender_ = gameObject().getComponent<engine::LineRenderer>();
    // The track builder hands the road and its flags to the car through these while it lives.
    engine::Ref<PlayerMovement> self(this);
    TrackSeams& seams = TrackSeams::of(gameObject().world());
    seams.setWaysContain = [self](engine::Transform& road) {
        if (self) self->waysContain = &road;
    };
    seams.onCheckPoint = [self](const std::vector<engine::Transform*>& flags) {
        if (self) self->OnCheckPoint(flags);
    };
    seams.roadTrimmed = [self](int removed) {
        if (self) self->wayPass = std::max(0, self->wayPass - removed);
    };
    seams.setCarSpriteLayer = [](engine::GameObject& car, int layer) {
        if (auto* view = car.getComponent<CarView>()) view->SetSpriteLayer(layer);
    };
}

void PlayerMovement::onStart() {
    if (!waysContain) {
        auto tagged = gameObject().world().findGameObjectsWithTag(TagsAndKeys::LEVEL);
        if (!tagged.empty()) waysContain = &tagged.front()->transform();
    }
    pace().speed = speedDefault;
}

RunPace& PlayerMovement::pace() const {
    // Read several times a step: looked up once (a world's services live as long as it does).
    if (!pace_) pace_ = &RunPace::of(gameObject().world());
    return *pace_;
}

void PlayerMovement::onUpdate() {
    if (endGame()) return;
    if (waitingForSong_) WaitForSong();
    // The run won (its controller ended it without a crash): the car drives on, its run over.
    const RunStatus& run = RunStatus::of(gameObject().world());
    if (phase_ != CarPhase::finished && run.over())
        OnCarEvent(CarEvent::runWon);
    engine::Input& input = gameObject().world().input();

    if (input.pointerDown() && !IsPointerOverUIObject()) {
        startTouch_ = true;
        ++touchesStarted_;
    }

    // A hold never ties the car back to the pivot it was just released from (it would swing
    // backwards into the wall): it waits, still held, for the next pivot ahead to come in reach.
    if (DriftPoint* inReach = tether_.anchor();
        input.pointerHeld() && startTouch_ && inReach && isStarted && (tether_.tied() || !tether_.isPassed(inReach))) {
        Vector2 anchor = inReach->transform().position().xy();
        float dist = (carPos() - anchor).magnitude();
        float reach = inReach->type == DriftType::roundAbout ? reachRoundabout : reachNormal;
        if (dist <= reach) {
            if (lineRender_) {
                lineRender_->enabled = true;
                lineRender_->setPosition(0, Vector3(carPos(), -1));
                lineRender_->setPosition(1, Vector3(anchor, 0));
            }
            if (tether_.tied()) {
                OnDragDrift();
            } else {
                OnTouchDrift();
            }
        }
    }

    if (input.pointerUp() && startTouch_) {
        if (!restart_.reviving()) {
            if (lineRender_ && lineRender_->enabled) lineRender_->enabled = false;
            if (!CarCoaching::of(gameObject().world()).coaching()) OnEndDragDrift();
        }
        if (!isStarted) StartCar();
        startTouch_ = false;
    }

    if (!tether_.swinging()) RaycastDriftPoint();

    // A run must end: a car that is not stopped by a wall and never wins would drive on for ever.
    if (isStarted && run.led() && !run.over() && HasLeftRoad()) {
        LeaveRoad();
        return;
    }

    if (isStarted) {
        Vector2 v = velocity();
        float target = std::atan2(v.y, v.x) * engine::kRad2Deg - 90.0f;
        float t = std::min(1.0f, engine::Time::deltaTime() * speedRotate_);
        transform().setRotation(nlerpAngleZ(transform().rotation(), target, t));
    }
}

void PlayerMovement::StartCar() {
    SoundManager* sound = SoundManager::of(gameObject().world());
    CarEvents& events = CarEvents::of(gameObject().world());
    const CarStart how = restart_.TakeStart();
    if (how == CarStart::afterRevive) {
        if (sound) sound->PlayMusicAt(restart_.reviveTimeLine());
    } else if (how == CarStart::atCheckPoint) {
        if (sound) {
            sound->StopBgMusic();
            sound->PlayMusicAt(restart_.checkPointTimeLine());
        }
    } else {
        if (sound) sound->PlayNextSong();
    }
    events.settingOff.invoke(how);
    // The car sets off with its song: a sound device starts a song only when it gets to it, some
    // tens of ms after it was asked, and a car that went at once would run that far ahead of the
    // beats until something paced it.
    engine::AudioSource* music = sound ? sound->GetMusic() : nullptr;
    if (music && music->isPlaying()) {
        waitingForSong_ = true;
        songStart_ = music->time();
        songWaitEnd_ = engine::Time::timeAsDouble() + kSongWaitSeconds;
        setVelocity({});
    } else {
        SetOff(0);
    }
    isStarted = true;
    events.started.invoke();
}

void PlayerMovement::WaitForSong() {
    float now = SongTime();
    bool started = now > songStart_;
    if (!started && engine::Time::timeAsDouble() < songWaitEnd_) return;
    if (!started) engine::log::warning("the song did not start; the car sets off without it");
    waitingForSong_ = false;
    // Where the song stands is where the car would be had it set off when the song did.
    SetOff(started ? (now - songStart_) / SongPitch() * pace().speed : 0);
}

void PlayerMovement::SetOff(float ahead) {
    if (ahead > 0) transform().setPosition(transform().position() + engine::Vector3(carDirection * ahead, 0));
    setVelocity(carDirection * pace().speed);
    if (carRigid_) carRigid_->setKinematic(false);
}

void PlayerMovement::OnSpeedStep(float factor) { setVelocity(velocity() * factor); }

void PlayerMovement::SetSpeed(float newSpeed) {
    pace().speed *= newSpeed;
    speedRotate_ *= newSpeed;
    setVelocity(carDirection * pace().speed);
}

void PlayerMovement::SetDirection(Vector2 direction) {
    setVelocity(direction * pace().speed);
    OnEndDragDrift();
}

Vector2 PlayerMovement::GetCarVelocity() const { return velocity(); }

bool PlayerMovement::IsPointerOverUIObject() const {
    Vector2 p = gameObject().world().input().pointerPosition();
    return engine::ui::isPointerOverUi(p);
}

void PlayerMovement::onDestroy() {
    TrackSeams& seams = TrackSeams::of(gameObject().world());
    seams.setWaysContain = nullptr;
    seams.onCheckPoint = nullptr;
    seams.roadTrimmed = nullptr;
    seams.setCarSpriteLayer = nullptr;
    engine::log::info("player destroy");
    killSequence(centerSequence_);
    killSequence(searchCoinGetCoin_);
    // Destroyed by the game in the middle of a run (not with its scene): the run is over, lost.
    engine::World& world = gameObject().world();
    WorldInstance<PlayerMovement>::release(world, this);
    const RunStatus& run = RunStatus::of(world);
    if (world.inFrame() && !world.loading() && run.led() && !run.over()) CarEvents::of(world).destroyedDuringRun.invoke();
}

float PlayerMovement::SongTime() const {
    SoundManager* sound = SoundManager::of(gameObject().world());
    engine::AudioSource* music = sound ? sound->GetMusic() : nullptr;
    // Paced from where the body is, so read when it was there: the frame's moment is up to a
    // physics step later.
    engine::AtPhysicsMoment atBody;
    return music ? music->time() : 0.0f;
}

float PlayerMovement::SongPitch() const {
    SoundManager* sound = SoundManager::of(gameObject().world());
    engine::AudioSource* music = sound ? sound->GetMusic() : nullptr;
    float pitch = music ? music->pitch() : 1.0f;
    return pitch > 0 ? pitch : 1.0f;
}

Vector2 PlayerMovement::carPos() const { return transform().position().xy(); }

void PlayerMovement::setVelocity(Vector2 v) {
    if (carRigid_) carRigid_->setVelocity(v);
}

void PlayerMovement::setVelocityFromMeeting(Vector2 v) {
    double late = engine::Time::timeAsDouble() - engine::Time::momentTime();
    if (late > 0 && carRigid_) {
        Vector2 shift = (v - velocity()) * static_cast<float>(late);
        transform().setPosition(transform().position() + engine::Vector3(shift.x, shift.y, 0));
    }
    setVelocity(v);
}

Vector2 PlayerMovement::velocity() const { return carRigid_ ? carRigid_->velocity() : Vector2{}; }

void PlayerMovement::faceAlong(Vector2 dir) {
    transform().setRotation(std::atan2(dir.y, dir.x) * engine::kRad2Deg - 90.0f);
}
