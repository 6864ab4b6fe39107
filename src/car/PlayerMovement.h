// The car controller: the behaviour on the player's car. It owns the car's motion and pacing: it
// reads the one pointer, starts the car on the first release, drives it at the run speed, paces it
// to the coins' beats, takes it through speed-up runs, and crashes it. Its parts hold the other
// two jobs' state: CarTether (the anchor in reach, the tie and the swing, the anchor passed) and
// CarRestart (checkpoint start and revive: where and when the car sets off again). The
// implementation is split by concern: PlayerMovement.cpp (set-up and the frame),
// PlayerMovementDrift.cpp (anchor search, attach, swing), PlayerMovementRelease.cpp (release, exit
// steering, road search, beat pacing), PlayerMovementTransit.cpp (speed-up runs, coin steering),
// PlayerMovementCrash.cpp (crash, checkpoints, revive).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "car/CarPhase.h"
#include "car/CarRestart.h"
#include "car/CarTether.h"
#include "car/RunPace.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

namespace engine {
class LineRenderer;
class Rigidbody2D;
class SpringJoint2D;
class Transform;
class World;
}  // namespace engine
class CarSound;
class CarView;
class DriftPoint;

// Stops a repeating tween timer if it still runs.
inline void killSequence(engine::Ref<engine::Sequence>& seq) {
    if (seq) seq->kill();
    seq = nullptr;
}

// Shared by one run of the drift-exit routine and the centring steps that follow it.
struct DriftVelocityState {
    engine::Vector2 direct;
    float timer2 = 0;
    engine::Ref<engine::Transform> prevCoin;
};

class PlayerMovement : public engine::Behaviour {
public:
    // Base speed in road units per second: one second of song is 7 road units.
    static constexpr float speedDefault = RunPace::speedDefault;
    // Reference radius of a bend.
    static constexpr float halfCurve = 2.75f;
    // The world's car (the one of its scene), or none.
    static PlayerMovement* of(const engine::World& world);
    // The world's run speed and checkpoint count (RunPace).
    RunPace& pace() const;

    // How near the anchor a hold must be (inclusive) for the tether and the drift steps.
    static constexpr float reachNormal = 4.0f;
    static constexpr float reachRoundabout = 2.4f;
    // Radius of the anchor search around the car.
    static constexpr float searchRadius = 3.2f;

    engine::Ref<engine::Transform> waysContain;
    engine::Vector2 carDirection{0, 1};
    engine::Ref<CarView> _carView;
    engine::Ref<CarSound> _carSound;
    bool isStarted = false;
    int wayPass = 0;

    // What the car is doing (CarPhase.h holds every transition).
    CarPhase phase() const { return phase_; }
    // The car takes no input: crashed, or revived less than half a second ago.
    bool endGame() const { return phase_ == CarPhase::crashed || phase_ == CarPhase::recovering; }
    // The car's state as the road, the run and the tests read it (set only by the car).
    const engine::RoutineHandle& afterDriftRoutine() const { return afterDriftRoutine_; }  // the exit routine after a release
    const CarTether& tether() const { return tether_; }  // the tie to a bend's anchor
    // The car object's body, spring and tether line (found when it is created).
    engine::Rigidbody2D* body() const { return carRigid_.get(); }
    engine::SpringJoint2D* spring() const { return driftSpring_.get(); }
    engine::LineRenderer* tetherLine() const { return lineRender_.get(); }
    bool startTouch() const { return startTouch_; }  // a press began off the UI
    // Presses the car has taken since it was made (a press over the UI is not the car's).
    int touchesStarted() const { return touchesStarted_; }
    const CarRestart& restart() const { return restart_; }  // where and when it sets off again
    bool isThroughSpeed() const { return isThroughSpeed_; }  // crossing a speed-up run at its speed
    const engine::Ref<engine::Sequence>& searchCoinGetCoin() const { return searchCoinGetCoin_; }  // the coin steering after an early coin

    // Small operations.
    void SetSpeed(float newSpeed);
    void SetDirection(engine::Vector2 direction);
    engine::Vector2 GetCarVelocity() const;
    bool IsPointerOverUIObject() const;

    // Anchor and sling.
    void RaycastDriftPoint();
    void SetDriftPoint(DriftPoint* drift);
    void OnTouchDrift();
    void OnDragDrift();
    void TurnOffString();

    // Release and exit.
    void OnEndDragDrift();
    void AfterDrift(engine::Vector2 direct, engine::Vector2 vecContinue, bool clockwise);
    static float AngleBetweenVector2(engine::Vector2 vec1, engine::Vector2 vec2);
    engine::Routine DriftVelocity(engine::Vector2 direct, engine::Vector2 vecContinue);
    void StopAfterDrift();
    engine::Transform* SearchingStraight();
    engine::Transform* SearchingCoin(engine::Transform* parentStraight);

    // Section transit and coin steering.
    // Told of every coin the car reaches, before OnEatCoin: a pace taken for that coin ends there.
    void OnCoinReached(engine::Transform& coin);
    void OnEatCoin(int onTime);
    void SearchCoinForMoving();
    void ResetVelocity();
    void GoThroughSection(engine::Vector2 wayPos);
    engine::Routine IEGoThroughSection(engine::Vector2 wayPos);
    void GoBeginSection();

    // Crash, checkpoints, revive.
    void CarCrashed();
    // A won car that meets a wall: it stops there, unharmed (no crash, its run stays won).
    void StopAtWall();
    void OnHitCheckPoint();
    void OnCheckPoint(const std::vector<engine::Transform*>& flags);
    void RevivePlayer();
    engine::Routine DependAction(float time, std::function<void()> action);
    void OnGoHome();
    // A step of the run's speed ramp: the song's pitch goes up with it at once, so must the car,
    // or it falls behind the beats until the next velocity its code sets.
    void OnSpeedStep(float factor);
    // The car is off every road piece (past the road's end, or flown off it): the run cannot go
    // on, so it ends as a crash.
    bool HasLeftRoad();
    void LeaveRoad();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

    // A test's set-up: `anchor` in reach, the car tied to it and swung as given (no spring).
    void TetherForTest(DriftPoint& anchor, bool tied, bool swinging) {
        tether_.setAnchor(&anchor);
        if (tied) tether_.Attach(anchor);
        if (swinging) tether_.Swing();
    }
    // The centring step and the speed band, reachable for tests.
    void CenterStepForTest(const std::shared_ptr<DriftVelocityState>& state) { CenterStep(state); }
    void ApplySpeedBandForTest() { ApplySpeedBand(); }

private:
    void CenterStep(const std::shared_ptr<DriftVelocityState>& state);
    void SearchCoinStep();
    // True when a row of the rule matched and set the velocity.
    bool ApplyBeatPacing(engine::Vector2 direction, float pace, engine::Transform* straight);
    // The beat-pacing rule toward `coin` when its beat is still ahead.
    enum class Pace { paced, beatPassed, centreBehind };
    Pace PaceToCoin(engine::Transform& coin, engine::Vector2 direction, engine::Transform* straight);
    // The along-track part of the velocity := carDirection x speed, the other part kept.
    void SetAlongTrackSpeed(engine::Vector2 direct);
    engine::Vector2 AlongTrackAtSpeed(engine::Vector2 direct) const;
    void ApplySpeedBand();
    void StartCar();
    float SongTime() const;
    float SongPitch() const;
    engine::Vector2 carPos() const;
    void setVelocity(engine::Vector2 v);
    // In a contact hook: the velocity as if set at the moment the car met the contact, so the car
    // is also moved by what the new velocity would have made of the rest of the step.
    void setVelocityFromMeeting(engine::Vector2 v);
    engine::Vector2 velocity() const;
    void faceAlong(engine::Vector2 dir);
    bool beenOnRoad_ = false;
    engine::Ref<engine::Transform> pacedCoin_;  // the coin the latest pace was taken for
    // Started, waiting for the song to run (see StartCar); a song that does not start in time is
    // not waited for.
    static constexpr double kSongWaitSeconds = 1.0;
    bool waitingForSong_ = false;
    float songStart_ = 0;
    double songWaitEnd_ = 0;
    void WaitForSong();
    void SetOff(float ahead);  // drives off at the run speed, `ahead` units further on
    // The one place the phase changes.
    void OnCarEvent(CarEvent event) { phase_ = nextCarPhase(phase_, event); }
    // The exit steering is over once neither the exit routine nor its centring runs.
    void EndExitIfDone();
    CarPhase phase_ = CarPhase::driving;

    float speedRotate_ = 10;           // how fast the car turns to its heading
    float speedThroughSection_ = 3;    // a speed-up run is crossed at this many times the speed
    engine::Ref<engine::Sequence> centerSequence_;
    engine::RoutineHandle afterDriftRoutine_;
    bool startTouch_ = false;
    int touchesStarted_ = 0;
    CarRestart restart_;
    CarTether tether_;
    mutable RunPace* pace_ = nullptr;
    engine::Ref<engine::Rigidbody2D> carRigid_;
    engine::Ref<engine::SpringJoint2D> driftSpring_;
    engine::Ref<engine::LineRenderer> lineRender_;
    bool isThroughSpeed_ = false;
    engine::Ref<engine::Sequence> searchCoinGetCoin_;
};
