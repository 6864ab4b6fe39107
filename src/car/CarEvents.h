// What the car tells the scene, as events of its world (events go up): the run controller, the
// HUD and the tutorial subscribe, each tied to itself, so a handler goes with its subscriber and
// the car never calls into them. Raised in the order the car meets things within a contact or a
// step; each subscriber's handler runs in the order it subscribed.
#pragma once
#include "engine/Action.h"
#include "engine/Math.h"

namespace engine {
class World;
}  // namespace engine

// What a coin pickup looked like, for whoever measures the run (the headless run summary).
struct CoinPickup {
    float timeLine = 0;   // the coin's beat
    float songTime = 0;   // the song clock when the car reached it
    int onTime = 0;       // the music player's verdict; 0 without a music player
};

struct ReleaseJudgement;

// How the car set off: from the road's start, from a checkpoint flag, or after a revive.
enum class CarStart { fresh, atCheckPoint, afterRevive };

struct CarEvents {
    CarEvents() = default;
    explicit CarEvents(engine::World&) {}

    // A coin eaten, after the pickup's own effects.
    engine::Action<const CoinPickup&> coinEaten;
    // A star reached, at its position; the star is removed after.
    engine::Action<engine::Vector2> starReached;
    // A checkpoint flag passed (the car has counted it).
    engine::Action<> checkPointReached;
    // Starting at a checkpoint flag: the stars of the road before the flag count as earned.
    engine::Action<int> starsBeforeCheckPoint;
    // The end of a speed-up run passed.
    engine::Action<> sectionEnded;
    // The car hit a wall.
    engine::Action<> crashed;
    // The car left the road during a run and has stopped.
    engine::Action<> leftRoad;
    // The car was destroyed while its run went on.
    engine::Action<> destroyedDuringRun;
    // The first press after a stop: the car sets off (before its song is waited for).
    engine::Action<CarStart> settingOff;
    // The car is under way (after settingOff, once its start is done).
    engine::Action<> started;
    // A release judged against its ideal moment (ReleaseJudge).
    engine::Action<const ReleaseJudgement&> released;

    static CarEvents& of(engine::World& world);
};
