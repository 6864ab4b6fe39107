// The headless frame driver: fixed frame time, scripted pointer, running until a condition.
#include <gtest/gtest.h>

#include <vector>

#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"

using namespace engine;

namespace {

// Writes down, per frame, what the pointer did: D down, H held, U up, . nothing.
struct PointerLog : Behaviour {
    // One character is added per update, so an index into the trace is the frame number counted
    // from the first run.
    std::string trace;
    Vector2 lastDown{};
    void onUpdate() override {
        char c = '.';
        // The down check comes before the held one, so a frame that reports both is logged as D; H
        // is left for the later frames of a press.
        if (Input::pointerDown()) {
            c = 'D';
            lastDown = Input::pointerPosition();
        } else if (Input::pointerUp()) {
            c = 'U';
        } else if (Input::pointerHeld()) {
            c = 'H';
        }
        trace += c;
    }
};

TEST(HeadlessDriver, ScriptedPointerAtFramesAndNow) {
    World world;
    auto& log = world.createObject("log").addComponent<PointerLog>();
    HeadlessDriver driver(world);
    driver.pointer().pressAt(2, {100, 200});
    driver.pointer().releaseAt(5);
    // Down on frame 7 and up on frame 8, so the trace has DU with no H between.
    driver.pointer().holdAt(7, 1, {5, 5});  // a one-frame tap
    driver.runFrames(10);
    EXPECT_EQ(log.trace, "..DHHU.DU.");
    // Each press overwrites lastDown, so the tap's position has replaced {100, 200}.
    EXPECT_EQ(log.lastDown, Vector2(5, 5));

    // Unscripted calls take effect in the next frame run: D on frame 10, H on 11, then U on 12
    // after the release.
    driver.pointer().press({1, 2});
    driver.runFrames(2);
    driver.pointer().release();
    driver.runFrames(1);
    EXPECT_EQ(log.trace.substr(10), "DHU");
    EXPECT_EQ(log.lastDown, Vector2(1, 2));
}

TEST(HeadlessDriver, FixedFrameTimeAndRunUntil) {
    World world;
    HeadlessDriver driver(world);
    driver.runFrames(60);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-4f);
    EXPECT_EQ(Time::frameCount(), 60u);
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 60, 1e-7f);

    // The condition ends the run after 10 of the 100 frames allowed; the next call uses up its 5
    // and returns false.
    EXPECT_TRUE(driver.runUntil([] { return Time::frameCount() >= 70; }, 100));
    EXPECT_EQ(Time::frameCount(), 70u);
    EXPECT_FALSE(driver.runUntil([] { return false; }, 5));
    EXPECT_EQ(Time::frameCount(), 75u);

    Time::setTimeScale(0.5f);
    // The seconds are unscaled: 75 frames gave 1.25 s, so real time reaches 2.25, while scaled
    // time gains only 0.5 and reaches 1.75.
    driver.runSeconds(1.0f);
    EXPECT_NEAR(Time::unscaledTime(), 2.25f, 1e-3f);
    EXPECT_NEAR(Time::time(), 1.75f, 1e-3f);
}

TEST(HeadlessDriver, FrameServicesRunOncePerFrameInTheirPhase) {
    World world;
    std::vector<std::string> order;
    struct Svc : FrameService {
        // A local struct cannot use the test's local variables, so the shared list is reached
        // through a pointer, set before the first frame.
        std::vector<std::string>* order;
        std::string name;
        float lastDt = 0;
        void onFrame(float dt) override {
            order->push_back(name);
            lastDt = dt;
        }
    };
    struct Step : Behaviour {
        std::vector<std::string>* order;
        void onUpdate() override { order->push_back("update"); }
        void onLateUpdate() override { order->push_back("late"); }
    };
    Svc draw, after, tw;
    draw.order = after.order = tw.order = &order;
    draw.name = "draw";
    after.name = "after";
    tw.name = "tweens";
    // Added first yet expected last: the phase decides the order, not the registration.
    world.addFrameService(&draw, FramePhase::Draw);
    // With no phase given, it runs between the updates and the tweens.
    world.addFrameService(&after);
    world.addFrameService(&tw, FramePhase::Tweens);
    world.createObject("s").addComponent<Step>().order = &order;
    Time::setTimeScale(0);  // services get the real frame time
    HeadlessDriver(world, 0.25f).runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "after", "tweens", "late", "draw"}));
    EXPECT_FLOAT_EQ(after.lastDt, 0.25f);
    world.removeFrameService(&after);
    world.removeFrameService(&draw);
    world.removeFrameService(&tw);
    order.clear();
    // A second driver on the same world shows that the removed services no longer run while the
    // behaviour still does.
    HeadlessDriver(world, 0.25f).runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "late"}));
}

}  // namespace
