// The guided tutorial through its scene, driven by the scripted pointer frame by frame: the steps
// 0 to 8 over the two bends, a release that comes too early, touches after the last bend, and the
// win panel at the finish line.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestDataFolder.h"
#include "car/PlayerMovement.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "scenes/GameScenes.h"
#include "track/DriftPoint.h"
#include "tutorial/CarTutorial.h"
#include "tutorial/TutorialManager.h"

namespace {

// Each test gets its own world with the tutorial scene freshly loaded, so no step, speed or
// detected anchor carries over. The members are built in declaration order before the constructor
// body runs: the driver refers to the world and therefore has to stay below it.
class Tutorial : public ::testing::Test {
protected:
    Tutorial() {
        engine::log::setStderrEnabled(false);
        // The scenes are registered first because the next line looks one up by its name.
        scenes::registerGameScenes(world);
        world.loadScene(scenes::kTutorialScene);
    }
    ~Tutorial() override {
        engine::log::setStderrEnabled(true);
    }
    // This dereferences whatever the world returns, so a test may call it only while a manager
    // exists.
    TutorialManager& tm() { return *TutorialManager::of(world); }
    // A press on the road (the middle of the lower screen, where no widget lies).
    engine::Vector2 road() const { return {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.3f}; }
    void press() { driver.pointer().press(road()); }
    void release() { driver.pointer().release(); }
    // Frames until the step is reached; false after maxFrames.
    bool untilStep(int step, int maxFrames = 2000) {
        // The manager is looked up again at every check, and a missing one counts as "not there
        // yet" instead of being dereferenced.
        return driver.runUntil([&] { return TutorialManager::of(world) && tm().step == step; }, maxFrames);
    }
    // A hidden label reads as an empty string whatever text it still holds, so comparing with ""
    // means that the player sees no hint.
    std::string text() { return tm().tutorialText->gameObject().activeSelf() ? tm().tutorialText->text : ""; }

    TestDataFolder data;
    engine::LogCapture log;
    engine::World world;
    engine::HeadlessDriver driver{world};
};

TEST_F(Tutorial, TwoBendsThroughEveryStepToTheWinPanel) {
    ASSERT_TRUE(TutorialManager::of(world));
    EXPECT_EQ(tm().step, 0);
    EXPECT_TRUE(tm().tapToStartObj->activeSelf());
    press();
    driver.runFrame();
    release();
    driver.runFrame();
    EXPECT_FALSE(tm().tapToStartObj->activeSelf());
    ASSERT_TRUE(tm().carTutorial);
    // The undisturbed pace, read after the opening tap; the slowed and restored speeds below are
    // measured against it.
    const float runSpeed = RunPace::of(world).speed;

    struct Bend {
        int first;  // the step the anchor brings
        float heading;
    };
    // Both bends run in the same world, so the second starts from the state the first left. The
    // first covers steps 1 to 4 and the second 5 to 8, four for each bend: waiting, holding,
    // waiting for the release, done.
    for (Bend bend : {Bend{1, 270}, Bend{5, 0}}) {
        SCOPED_TRACE(bend.first);
        ASSERT_TRUE(untilStep(bend.first));
        EXPECT_EQ(text(), TutorialManager::TOUCH_AND_HOLD);
        EXPECT_EQ(tm().inputType(), InputType::touch);
        EXPECT_NEAR(RunPace::of(world).speed, runSpeed * 0.001f, 1e-4f);  // almost stopped
        EXPECT_FALSE(tm().screenBlock->activeSelf());
        driver.runFrames(10);
        EXPECT_EQ(tm().step, bend.first) << "nothing happens until the hold";
        // The pointer stays down from here until the release further below, so the car keeps
        // turning while the test waits for the exit window.
        press();
        driver.runFrame();
        EXPECT_EQ(tm().step, bend.first + 1);
        EXPECT_EQ(text(), "");
        // The tolerance is a ten-thousandth of the run speed, so a pace still slowed to a
        // thousandth cannot pass.
        EXPECT_NEAR(RunPace::of(world).speed, runSpeed, runSpeed * 1e-4f);
        EXPECT_FALSE(tm().carMove->body()->isKinematic());
        ASSERT_TRUE(untilStep(bend.first + 2, 600)) << "the heading reached the exit window";
        EXPECT_EQ(text(), TutorialManager::RELEASE_TOUCH);
        EXPECT_EQ(tm().inputType(), InputType::endDrag);
        EXPECT_NEAR(RunPace::of(world).speed, runSpeed * 0.001f, 1e-4f);
        driver.runFrames(20);  // held through the window: nothing more happens
        EXPECT_EQ(tm().step, bend.first + 2);
        release();
        driver.runFrame();
        EXPECT_EQ(tm().inputType(), InputType::none);
        EXPECT_FALSE(tm().continueTutorial);
        EXPECT_TRUE(tm().screenBlock->activeSelf());
        EXPECT_NEAR(RunPace::of(world).speed, runSpeed, runSpeed * 1e-4f);
        // The release restores the speed within one frame, but the step moves on only after a
        // short delay. Hence the step is checked once before and once after the 0.12 seconds.
        EXPECT_EQ(tm().step, bend.first + 2);
        driver.runSeconds(0.12f);
        EXPECT_EQ(tm().step, bend.first + 3);
        EXPECT_FLOAT_EQ(tm().carTutorial->driftDetectDistance, bend.first == 1 ? 3 : 4);
        const engine::Vector2 v = tm().carMove->body()->velocity();
        // The factor turns radians into degrees: a velocity along +x gives 0, the first bend's
        // exit, and one along +y gives 90, the second's.
        EXPECT_NEAR(std::atan2(v.y, v.x) * 57.29578f, bend.first == 1 ? 0 : 90, 15) << "leaving along the exit";
    }
    EXPECT_EQ(tm().step, 8);
    EXPECT_TRUE(log.contains("first step action"));
    EXPECT_TRUE(log.contains("finishStepFiveAction"));

    // Touches after the last bend change nothing; the finish line shows the win panel.
    press();
    driver.runFrames(5);
    release();
    ASSERT_TRUE(driver.runUntil([&] { return tm().winPanel->activeSelf(); }, 1200));
    EXPECT_EQ(tm().step, 8);
    EXPECT_EQ(tm().carTutorial->driftsDetected.size(), 2u);
}

// The hold takes step 1 to 2, and letting go before the exit window takes it back to 1 with a
// different hint. A second hold must then lead through 2 and 3 to 4 as if nothing had happened.
TEST_F(Tutorial, ReleasingTooEarlyFreezesTheCarAndTheNextHoldSwingsAgain) {
    press();
    driver.runFrame();
    release();
    const float runSpeed = RunPace::of(world).speed;
    ASSERT_TRUE(untilStep(1));
    press();
    // Three frames are enough to enter step 2 but too few for the heading to reach the exit
    // window.
    driver.runFrames(3);
    ASSERT_EQ(tm().step, 2);
    release();
    driver.runFrame();
    EXPECT_EQ(tm().step, 1);
    EXPECT_EQ(text(), TutorialManager::KEEP_TOUCH);
    EXPECT_TRUE(tm().carMove->body()->isKinematic());
    EXPECT_EQ(tm().carMove->body()->angularVelocity(), 0);
    // With no callback left, the heading cannot complete the step while the car is frozen.
    EXPECT_TRUE(tm().carTutorial->finishStepOneAction.empty());
    EXPECT_NEAR(RunPace::of(world).speed, runSpeed * 0.001f, 1e-4f);
    driver.runFrames(10);
    press();
    driver.runFrame();
    EXPECT_EQ(tm().step, 2);
    EXPECT_NEAR(RunPace::of(world).speed, runSpeed, runSpeed * 1e-4f);
    ASSERT_TRUE(untilStep(3, 600));
    release();
    driver.runSeconds(0.12f);
    EXPECT_EQ(tm().step, 4);
    EXPECT_NEAR(RunPace::of(world).speed, runSpeed, runSpeed * 1e-4f) << "the speed after the bend is the one before";
}

// No frames run in this test: it sets the rotation and calls onUpdate by hand. Both windows
// exclude their ends, the first lying between 210 and 300 degrees and the second between 0 and 30.
TEST_F(Tutorial, HeadingWindowsAreStrict) {
    CarTutorial& car = tm().gameObject().world().findObjectOfType<PlayerMovement>()->gameObject().addComponent<CarTutorial>();
    // A bit set: bit 1 marks the first window's callback, bit 2 the second's.
    int fired = 0;
    struct Case {
        float heading;
        bool first, second;
    } cases[] = {{210, false, false}, {211, true, false}, {299, true, false}, {300, false, false},
                 {0, false, false},   {1, false, true},   {29.5f, false, true}, {30, false, false}};
    for (Case c : cases) {
        SCOPED_TRACE(c.heading);
        fired = 0;
        // A callback that did not fire is still queued from the previous case, so both lists are
        // emptied before new ones are added.
        car.finishStepOneAction.clear();
        car.finishStepFiveAction.clear();
        car.finishStepOneAction.add([&] { fired |= 1; });
        car.finishStepFiveAction.add([&] { fired |= 2; });
        car.transform().setRotation(c.heading);
        car.onUpdate();
        EXPECT_EQ((fired & 1) != 0, c.first);
        EXPECT_EQ((fired & 2) != 0, c.second);
        // The list is empty exactly when it fired, which makes each callback a one-shot.
        EXPECT_EQ(car.finishStepOneAction.empty(), c.first);
    }
}

TEST_F(Tutorial, AnAnchorIsReportedOnlyOnce) {
    // The anchor with the smallest y is taken as the road's first one.
    DriftPoint* first = nullptr;
    for (DriftPoint* p : world.findObjectsOfType<DriftPoint>())
        if (!first || p->transform().position().y < first->transform().position().y) first = p;
    ASSERT_NE(first, nullptr);
    CarTutorial& car = *tm().carTutorial;
    car.transform().setPosition(first->transform().position() + engine::Vector3{-2, 0, 0});
    for (int pass = 0; pass < 2; ++pass) {
        // Detection switches this flag off when it finds a new anchor, so each pass arms it again.
        // In the second pass the anchor is already in the list and the flag stays on.
        car.detectDrift = true;
        car.onUpdate();
        EXPECT_EQ(car.driftsDetected.size(), 1u) << "pass " << pass;
        EXPECT_EQ(car.detectDrift, pass == 1) << "the second pass finds nothing new";
    }
    EXPECT_EQ(tm().step, 1);
}

}  // namespace
