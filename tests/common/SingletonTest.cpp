// Application-wide singletons, class-wide instance fields, delayed actions and short-lived effects.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "common/DelayedActions.h"
#include "run/LifetimeParticle.h"
#include "common/Singleton.h"
#include "common/WorldInstance.h"
#include "frontend/RunChoice.h"
#include "run/UserData.h"

using namespace engine;

namespace {

// Counts its own starts, so a test can tell whether a rejected copy ever ran onStart.
class AppService : public Singleton<AppService> {
public:
    int starts = 0;
    void onStart() override { ++starts; }
};

// One whose object the scenes know by another name than the class's.
class RenamedService : public Singleton<RenamedService> {
public:
    // Replaces the class name as the name of the object that Instance makes on demand.
    static constexpr const char* kObjectName = "OldName";
};

// A scene controller of the kind that serves its world while it lives in its scene.
class Controller : public Behaviour {
public:
    // Registering in onCreate makes the controller reachable as soon as its scene has been built.
    void onCreate() override { WorldInstance<Controller>::serve(gameObject().world(), this); }
};

TEST(Singleton, FirstOfTwoScenesWinsAndTheCopyIsRemovedWithItsObject) {
    World world;
    for (const char* scene : {"A", "B"}) {
        // The builder runs later, inside loadScene, when the loop variable is gone, so scene is
        // captured by value.
        world.registerScene(scene, [scene](World& w) {
            auto& o = w.createObject(std::string("money-") + scene);
            o.addComponent<AppService>();
            // A child under the singleton's object shows that a rejected copy takes its whole
            // object tree with it, not just the component.
            w.createObject(std::string("child-") + scene, &o.transform());
        });
    }
    world.loadScene("A");
    AppService* first = &AppService::Instance(world);
    EXPECT_EQ(first->gameObject().name(), "money-A");
    world.loadScene("B");
    // One frame passes before the checks, so that a start or a removal that waits for the frame
    // has happened by then.
    HeadlessDriver(world).runFrame();

    auto all = world.findObjectsOfType<AppService>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(&AppService::Instance(world), first);
    EXPECT_EQ(first->starts, 1);  // the copy never started either
    EXPECT_EQ(world.find("money-B"), nullptr);
    EXPECT_EQ(world.find("child-B"), nullptr);
    // Living in the persistent scene is what let the first one outlast the load of B.
    EXPECT_EQ(first->gameObject().scene(), &world.persistentScene());
}

TEST(Singleton, InstanceBeforeAnySceneMakesAnObjectNamedAfterTheClassThatSurvivesLoads) {
    World world;
    world.registerScene("Menu", [](World& w) { w.createObject("menu"); });
    // IsActive only looks and makes nothing, so it has to be asked before the first Instance call,
    // which fills the slot.
    EXPECT_FALSE(AppService::IsActive(world));
    AppService& made = AppService::Instance(world);
    EXPECT_TRUE(AppService::IsActive(world));
    EXPECT_EQ(made.gameObject().name(), "AppService");
    world.loadScene("Menu");
    // The second load replaces the scene with itself; a singleton kept in the loaded scene would
    // be lost here.
    world.loadScene("Menu");
    EXPECT_EQ(&AppService::Instance(world), &made);
    EXPECT_EQ(world.findObjectsOfType<AppService>().size(), 1u);

    // Destroyed explicitly: the slot reads none and the next use makes a fresh one.
    world.destroyImmediate(made.gameObject());
    EXPECT_FALSE(AppService::IsActive(world));
    AppService& again = AppService::Instance(world);
    EXPECT_TRUE(AppService::IsActive(world));
    EXPECT_EQ(again.gameObject().name(), "AppService");

    EXPECT_EQ(RenamedService::Instance(world).gameObject().name(), "OldName");
}

TEST(Singleton, ServingInstancesReadNoneOnceTheirSceneUnloadsAndEachWorldHasItsOwn) {
    World world;
    world.registerScene("Main", [](World& w) { w.createObject("gm").addComponent<Controller>(); });
    world.registerScene("Menu", [](World& w) { w.createObject("menu"); });
    world.loadScene("Main");
    ASSERT_TRUE(WorldInstance<Controller>::in(world));
    EXPECT_EQ(WorldInstance<Controller>::in(world)->gameObject().name(), "gm");
    world.loadScene("Menu");
    // The controller was destroyed along with Main, and the slot must read null rather than keep a
    // dangling pointer.
    EXPECT_EQ(WorldInstance<Controller>::in(world), nullptr);
    AppService& first = AppService::Instance(world);
    {
        // A second world (a test's, a second run's) starts without one and makes its own.
        World other;
        EXPECT_FALSE(AppService::IsActive(other));
        AppService& second = AppService::Instance(other);
        EXPECT_NE(&second, &first);
        EXPECT_EQ(&second.gameObject().world(), &other);
        EXPECT_EQ(&AppService::Instance(world), &first);
    }
    // The second world has been destroyed by now, and its end must leave the first world's slot
    // alone.
    EXPECT_EQ(&AppService::Instance(world), &first);
}

TEST(DelayedActions, DependActionWaitsGameTimeAndDiesWithItsOwner) {
    World world;
    // Each frame is 0.1 s, so the 2 s delay is checked at 1.9 s (19 frames) and 2.1 s (21 frames).
    // Staying a frame away from the exact moment keeps float rounding out of the result.
    HeadlessDriver driver(world, 0.1f);
    auto& owner = world.createObject("owner").addComponent<Controller>();
    auto& doomed = world.createObject("doomed").addComponent<Controller>();
    int ran = 0, doomedRan = 0;
    // The time scale is set without naming a world, so it outlives this one; the test puts it back
    // to 1 below.
    Time::setTimeScale(0);
    DelayedActions::DependAction(owner, 2.0f, [&] { ++ran; });
    DelayedActions::DependAction(doomed, 2.0f, [&] { ++doomedRan; });
    driver.runFrames(100);  // ten seconds of real time, none of game time
    EXPECT_EQ(ran, 0);
    // The owner goes while its action is still pending, so doomedRan must stay 0 even after the
    // delay has passed.
    world.destroy(doomed.gameObject());
    Time::setTimeScale(1);
    driver.runFrames(19);
    EXPECT_EQ(ran, 0);
    driver.runFrames(2);
    EXPECT_EQ(ran, 1);
    // Three more seconds, longer than the delay itself, show that the action runs once and does
    // not repeat.
    driver.runFrames(30);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(doomedRan, 0);
}

TEST(LifetimeParticle, RemovesEachCopyItsLifeAfterItIsMade) {
    World world;
    HeadlessDriver driver(world, 0.1f);
    Template burst = [](GameObject& o) {
        o.setName("burst");
        o.addComponent<LifetimeParticle>().timeLife = 0.5f;
    };
    Template plain = [](GameObject& o) {
        o.setName("plain");
        o.addComponent<LifetimeParticle>();
    };
    // A Ref turns false once its object is destroyed, so it can be tested after the removal where
    // a plain pointer could not.
    Ref<GameObject> a = &world.instantiate(burst);
    Ref<GameObject> b = &world.instantiate(plain);
    EXPECT_FLOAT_EQ(b->getComponent<LifetimeParticle>()->timeLife, 2.0f);
    // Five frames of 0.1 s reach 0.5 s with the burst still there, and the sixth removes it. The
    // plain copy keeps the default 2 s and is gone by frame 21, at 2.1 s.
    driver.runFrames(5);
    EXPECT_TRUE(a);
    driver.runFrames(1);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    driver.runFrames(15);
    EXPECT_FALSE(b);
}

TEST(UserData, LevelUpOnlyRaisesTheStoredHighestLevel) {
    // GetLatestLevel takes no world: it reads the store this folder provides, which the check on
    // max_level below confirms.
    TestDataFolder data;
    World world;
    EXPECT_EQ(RunChoice::of(world).currentLevel, 1);
    EXPECT_EQ(UserData::latestLevel, "max_level");
    EXPECT_EQ(UserData::levelUnlock, "levelUnlock_");
    EXPECT_EQ(UserData::GetLatestLevel(), 0);

    RunChoice::of(world).currentLevel = 3;
    // Winning level 3 stores 4, the level after it. The later win of level 1 would give 2, which
    // is below 4 and is not stored.
    UserData::LevelUp(world);
    EXPECT_EQ(UserData::GetLatestLevel(), 4);
    EXPECT_EQ(data.store().getInt("max_level"), 4);
    RunChoice::of(world).currentLevel = 1;  // replaying an earlier level keeps the highest
    UserData::LevelUp(world);
    EXPECT_EQ(UserData::GetLatestLevel(), 4);
    EXPECT_EQ(UserData::Instance(world).gameObject().name(), "UserData");
}

}  // namespace
