// Timed routines, named calls and delayed calls: their timing, the time scale, and their owners.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"

using namespace engine;

namespace {

struct Host : Behaviour {};

// The result goes out through a reference, so the caller's variable must outlive the routine. It
// keeps its old value if the routine is stopped during the wait, which is how the tests tell a
// stopped routine from a finished one.
Routine waitThen(float seconds, int& out, int value) {
    co_await Wait(seconds);
    out = value;
}

Routine realWaitThen(float seconds, int& out) {
    co_await WaitRealtime(seconds);
    out = 1;
}

// Records the frame number seen at each of three resumes, so a skipped or doubled resume shows up
// in the list.
Routine framesCounter(std::vector<uint64_t>& frames) {
    for (int i = 0; i < 3; ++i) {
        co_await NextFrame();
        frames.push_back(Time::frameCount());
    }
}

Routine inner(std::vector<std::string>& log) {
    log.push_back("inner-begin");
    co_await Wait(0.5f);
    log.push_back("inner-end");
}

// Awaiting another routine suspends this one until that one has ended; the shared log shows how
// their steps interleave.
Routine outer(std::vector<std::string>& log) {
    log.push_back("outer-begin");
    co_await inner(log);
    log.push_back("outer-after-inner");
    co_await EndOfFrame();
    log.push_back("outer-end");
}

struct Fixture : ::testing::Test {
    // The order of these members matters: the driver is built on the world, and the host object is
    // created in it. Each frame of the driver lasts 0.1 s, the unit behind the waits and frame
    // counts in the tests below.
    World world;
    HeadlessDriver driver{world, 0.1f};
    Host& host = world.createObject("host").addComponent<Host>();
};

using RoutineTest = Fixture;

TEST_F(RoutineTest, StartsAtOnceAndWaitsGameTime) {
    int out = 0;
    host.startRoutine(waitThen(0.3f, out, 7));
    // Two frames make 0.2 s, short of the 0.3 s wait; the third frame reaches it.
    driver.runFrames(2);
    EXPECT_EQ(out, 0);
    driver.runFrames(1);
    EXPECT_EQ(out, 7);
}

TEST_F(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroButRealTimeRuns) {
    int game = 0, real = 0;
    host.startRoutine(waitThen(0.2f, game, 1));
    host.startRoutine(realWaitThen(0.2f, real));
    Time::setTimeScale(0);
    // Fifty frames are 5 s of real time, far past the 0.2 s wait, yet game time does not move.
    driver.runFrames(50);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
    Time::setTimeScale(1);
    // The game-time wait still has its full 0.2 s to go, which is two frames at normal speed.
    driver.runFrames(2);
    EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    std::vector<uint64_t> frames;
    driver.runFrames(1);  // frameCount is now 1
    host.startRoutine(framesCounter(frames));
    driver.runFrames(5);
    // The first resume reads 1, the count already shown before the start, so the counter moves on
    // only after the routines of a frame have resumed.
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndAndEndOfFrameComesAfterLateUpdate) {
    std::vector<std::string> log;
    struct Late : Behaviour {
        std::vector<std::string>* log;
        void onLateUpdate() override { log->push_back("late"); }
    };
    world.createObject("late").addComponent<Late>().log = &log;
    host.startRoutine(outer(log));
    // Starting runs the routine, and the nested one inside it, up to the first real wait before
    // startRoutine returns.
    EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner-begin"}));
    driver.runFrames(4);
    // Four frames reach 0.4 s, so the inner wait of 0.5 s ends in the fifth. Clearing drops the
    // opening entries and the "late" lines of the first four frames, leaving that one frame's
    // order to compare.
    log.clear();
    driver.runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"inner-end", "outer-after-inner", "late", "outer-end"}));
}

TEST_F(RoutineTest, StoppingByHandleOrOwnerEndsTheRoutine) {
    int a = 0, b = 0, c = 0;
    RoutineHandle h = host.startRoutine(waitThen(0.1f, a, 1));
    host.startRoutine(waitThen(0.1f, b, 1));
    EXPECT_TRUE(h.running());
    host.stopRoutine(h);
    EXPECT_FALSE(h.running());
    host.stopRoutine(h);  // a second stop does nothing
    driver.runFrames(3);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    auto& other = world.createObject("other").addComponent<Host>();
    RoutineHandle hc = other.startRoutine(waitThen(0.25f, c, 1));
    // Destroyed before any frame has run, so the 0.25 s wait, due in the third frame, never
    // completes.
    world.destroy(other.gameObject());
    driver.runFrames(3);
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(hc.running());
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndInactiveObjectsStartNone) {
    int out = 0;
    host.startRoutine(waitThen(0.1f, out, 1));
    // Switching off and on again before a frame runs is enough to end the routine; reactivation
    // does not bring it back.
    host.gameObject().setActive(false);
    host.gameObject().setActive(true);
    driver.runFrames(3);
    EXPECT_EQ(out, 0);

    LogCapture cap;
    host.gameObject().setActive(false);
    // A refused start still returns a handle, one that is not running, so callers can query it as
    // usual.
    EXPECT_FALSE(host.startRoutine(waitThen(0.1f, out, 2)).running());
    EXPECT_TRUE(cap.contains("Routine not started: 'host' is inactive"));
}

TEST_F(RoutineTest, WaitUntilPollsEachFrame) {
    bool flag = false;
    int out = 0;
    // The references are passed as parameters because a coroutine keeps its parameters in its own
    // frame. Captures would live in the temporary lambda object, which is gone after this
    // statement while the routine is still waiting.
    host.startRoutine([](bool& f, int& o) -> Routine {
        co_await WaitUntil([&f] { return f; });
        o = 1;
    }(flag, out));
    driver.runFrames(3);
    EXPECT_EQ(out, 0);
    flag = true;
    driver.runFrames(1);
    EXPECT_EQ(out, 1);
}

TEST_F(RoutineTest, ExceptionInARoutineIsLoggedAndEndsIt) {
    LogCapture cap;
    host.startRoutine([]() -> Routine {
        // Suspending first makes the throw happen during a later frame's resume, so the error has
        // to be caught there and not by the code that started the routine.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }());
    driver.runFrames(2);
    EXPECT_TRUE(cap.contains("A routine of 'host' ended with an error: boom"));
    EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, InvokeAndInvokeRepeatingRunInGameTimeAndCancel) {
    int once = 0, rep = 0;
    host.registerCall("Once", [&] { ++once; });
    host.registerCall("Tick", [&] { ++rep; });
    host.invoke("Once", 0.25f);
    // The first delay and the interval differ: the first tick is due at 0.1 s, then one every 0.2
    // s. "Once" is due at 0.25 s, between two frames, and so fires in the frame that reaches 0.3
    // s.
    host.invokeRepeating("Tick", 0.1f, 0.2f);
    EXPECT_TRUE(host.isInvoking("Once"));
    driver.runFrames(2);  // t = 0.2
    EXPECT_EQ(once, 0);
    EXPECT_EQ(rep, 1);
    driver.runFrames(1);  // t = 0.3
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(host.isInvoking("Once"));
    driver.runFrames(2);  // t = 0.5: ticks at 0.1, 0.3, 0.5
    EXPECT_EQ(rep, 3);

    Time::setTimeScale(0);
    driver.runFrames(30);
    EXPECT_EQ(rep, 3);
    Time::setTimeScale(1);

    host.cancelInvoke("Tick");
    EXPECT_FALSE(host.isInvoking("Tick"));
    driver.runFrames(5);
    EXPECT_EQ(rep, 3);

    LogCapture cap;
    host.invoke("Missing", 0);
    EXPECT_TRUE(cap.contains("Invoke of 'Missing' on 'host': no call of that name is registered"));
}

TEST_F(RoutineTest, DelayedCallsHonourTimeScaleUnlessRealTimeAndDieWithOwner) {
    int game = 0, real = 0, owned = 0, cancelled = 0;
    // A null owner ties the call to no object, so only its delay or a cancel decides its fate.
    delayedCall(nullptr, 0.2f, [&] { ++game; });
    // The last argument makes the delay count real time, so this call still comes due while the
    // time scale is zero.
    delayedCall(nullptr, 0.2f, [&] { ++real; }, true);
    auto& victim = world.createObject("victim");
    delayedCall(victim, 0.1f, [&] { ++owned; });
    auto h = delayedCall(nullptr, 0.1f, [&] { ++cancelled; });
    h.cancel();
    EXPECT_FALSE(h.active());
    // The owner dies before its call is due at 0.1 s, so the count must stay zero in the frames
    // that follow.
    world.destroyImmediate(victim);

    Time::setTimeScale(0);
    driver.runFrames(5);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::setTimeScale(1);
    driver.runFrames(2);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(RoutineTest, FixedStepsAccumulateGameTimeAndStopAtTimeScaleZero) {
    // Notes the step length and both clocks as they read inside a step, which a look at the clocks
    // after the frame could not show.
    struct Phys : PhysicsHook {
        std::vector<float> steps;
        std::vector<float> times;
        std::vector<double> realMoments;
        void step(float dt) override {
            steps.push_back(dt);
            times.push_back(Time::time());
            realMoments.push_back(Time::unscaledNow());
        }
    } phys;
    struct Fixed : Behaviour {
        int n = 0;
        void onFixedUpdate() override { ++n; }
    };
    auto& f = world.createObject("f").addComponent<Fixed>();
    world.setPhysicsHook(&phys);
    // A second driver on the same world, with shorter frames than the fixed step, so some frames
    // run no step at all and the remainder has to carry over.
    HeadlessDriver d60(world, 1.0f / 60);
    d60.runFrames(60);  // 1 s of game time: 50 steps of 0.02
    EXPECT_EQ(phys.steps.size(), 50u);
    EXPECT_EQ(f.n, 50);
    EXPECT_FLOAT_EQ(phys.steps.front(), 0.02f);
    // Index 9 is the tenth step, and 10 steps of 0.02 s end at 0.2 s.
    EXPECT_NEAR(phys.times[9], 0.2f, 1e-5);  // a clock read in a step gives that step's time
    EXPECT_NEAR(phys.realMoments[9], 0.2, 1e-5);
    Time::setTimeScale(0);
    d60.runFrames(30);
    EXPECT_EQ(phys.steps.size(), 50u);
    // At half speed a step of game time stands for twice as much real time.
    Time::setTimeScale(0.5f);
    // Sixty frames at half speed are 0.5 s of game time, or 25 more steps: 50 + 25 = 75. A step of
    // 0.02 s then spans 0.02 / 0.5 = 0.04 s of real time. The loop below starts at 51 because the
    // gap before step 50 also contains the pause.
    d60.runFrames(60);
    EXPECT_EQ(phys.steps.size(), 75u);
    // Steps fall between frame ends (one every 2.4 frames), and each reads its own moment.
    for (size_t i = 51; i < 75; ++i) EXPECT_NEAR(phys.realMoments[i] - phys.realMoments[i - 1], 0.04, 1e-4) << i;
    // A frame time that is not a finite number of 0 or more is refused, not run (an infinite one
    // would never finish its fixed steps).
    LogCapture cap;
    const double before = Time::unscaledTimeAsDouble();
    for (float bad : {std::numeric_limits<float>::infinity(), std::nanf(""), -1.0f}) world.step(bad);
    EXPECT_EQ(phys.steps.size(), 75u);
    EXPECT_EQ(Time::unscaledTimeAsDouble(), before);
    // One log line for each of the three refused frame times.
    EXPECT_EQ(cap.lines().size(), 3u);
    // The hook is a local object while the world belongs to the fixture and outlives it, so the
    // pointer must be cleared before the test returns.
    world.setPhysicsHook(nullptr);
}

TEST_F(RoutineTest, StopAllRoutinesEndsEveryRoutineOfThatOwnerOnly) {
    auto& other = world.createObject("other").addComponent<Host>();
    int mine[4] = {0, 0, 0, 0}, theirs = 0;
    for (int& m : mine) host.startRoutine(waitThen(0.1f, m, 1));
    other.startRoutine(waitThen(0.1f, theirs, 1));
    host.stopAllRoutines();
    driver.runFrames(2);
    for (int m : mine) EXPECT_EQ(m, 0);
    EXPECT_EQ(theirs, 1);
    // Four routines were stopped and the fifth ran to its end, so the world holds none.
    EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnerEndsAtItsNextSuspension) {
    int after = 0;
    host.startRoutine([](Host& h, int& a) -> Routine {
        co_await NextFrame();
        h.stopAllRoutines();
        a = 1;  // the current step still finishes
        co_await NextFrame();
        a = 2;
    }(host, after));
    // The first frame resumes the routine, which stops itself and still sets 1. The two further
    // frames would set 2 if it were resumed again.
    driver.runFrames(3);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, ANaNWaitIsReportedAndLastsOneFrame) {
    LogCapture cap;
    int out = 0;
    // NaN compares false with every number, so a plain check for the due time would never pass and
    // the routine would hang.
    host.startRoutine(waitThen(std::nanf(""), out, 1));
    driver.runFrames(1);
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(cap.contains("Wait of NaN seconds; waiting one frame instead"));
}

}  // namespace
