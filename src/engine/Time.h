// The frame's clocks. Read anywhere as engine::Time::deltaTime() etc., as the game's code reads
// them; the values are World::time() of the current World (the one whose step runs, which makes
// itself current for that step; outside every step the latest that has not ended), which
// advances them once per frame, so no clock outlives its world. Game time = frame time x time
// scale.
// Inside a fixed (physics) step, time() and deltaTime() give that step's time and the fixed step,
// and unscaledNow() gives the real moment the step stands for, so clocks read there (the song)
// agree with the step; in a contact hook that moment is when the pair met within the step.
// Outside a step the bodies stand at the latest step's end, up to a step before the frame's
// moment: code that paces a body reads the clocks in an AtPhysicsMoment scope.
#pragma once
#include <cstdint>

#include "engine/TimedCalls.h"

namespace engine {

class Time {
public:
    static float deltaTime();          // game seconds of this frame (the fixed step inside one)
    static float unscaledDeltaTime();  // real seconds of this frame
    static float time();               // game seconds since the world started
    static double timeAsDouble();
    static float unscaledTime();       // real seconds since the world started
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup() { return unscaledTime(); }
    static uint64_t frameCount();      // frames completed before this one
    static float timeScale();
    static void setTimeScale(float scale);  // negative values are refused with an error
    static float fixedDeltaTime();          // physics step, setting `physics.step` (0.02)
    static void setFixedDeltaTime(float step);  // outside the bounds below: refused with an error
    // A smaller step would need thousands of steps a frame; a larger one lets bodies pass through walls.
    static constexpr double kMinFixedStep = 0.0005, kMaxFixedStep = 0.1;
    // Game time that one frame may simulate; a frame further behind drops the rest (with a warning).
    static constexpr double kMaxFixedTimePerFrame = 0.25;
    static float fixedTime();           // game time of the latest fixed step
    static bool inFixedStep();
    static double unscaledNow();        // real moment being simulated (see above)
    static double momentTime();         // the same moment in game time
    static float frameFraction();       // share of this frame's time reached, 1 outside steps
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);

    // The state a World owns; only the World writes it.
    struct State {
        double time = 0, unscaledTime = 0;
        double prevTime = 0, prevUnscaledTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        double fixedTime = 0;
        bool inFixedStep = false;
        float stepShare = 1;  // share of the fixed step reached at the moment simulated
        bool atPhysics = false;
        uint64_t frameCount = 0;
        int targetFrameRate = 60;
        bool inEndOfFrame = false;
        bool inFrame = false;
    };
    static State& state();
    static void setCurrent(State* s);
};

// While one is alive, the clocks (the song's too, through unscaledNow()) read the moment the
// physics bodies stand at: the end of the latest fixed step, even in a contact hook.
class AtPhysicsMoment {
public:
    AtPhysicsMoment() : outer_(Time::state().atPhysics) { Time::state().atPhysics = true; }
    ~AtPhysicsMoment() { Time::state().atPhysics = outer_; }
    AtPhysicsMoment(const AtPhysicsMoment&) = delete;
    AtPhysicsMoment& operator=(const AtPhysicsMoment&) = delete;

private:
    bool outer_;
};

}  // namespace engine
