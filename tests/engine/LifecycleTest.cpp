// Hook order of scene loads, run-time instantiation, activation and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"

using namespace engine;

namespace {

// Behaviours here append "id:hook" strings to one shared vector, and the tests compare that vector
// with the exact order they expect. The hooks reach it through a global pointer, which the fixture
// aims at its own log before a test and clears afterwards. A test builds a World, triggers hooks
// by loading, activating, destroying or running frames, then calls take(), which also empties the
// log, so a comparison covers only what happened since the previous take(). Weak refs and object
// counts show what is still alive where the hook order alone cannot.
std::vector<std::string>* g_log = nullptr;

// Logs its hooks under the given id, which need not match the object's name. The null check in
// note() lets a hook run without a fixture log.
struct Recorder : Behaviour {
    std::string id;
    explicit Recorder(std::string i) : id(std::move(i)) {}
    void note(const char* hook) {
        if (g_log) g_log->push_back(id + ":" + hook);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onLateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

// Spawns a copy of a template from its first onUpdate.
struct Spawner : Behaviour {
    Template tmpl;
    bool done = false;
    void onUpdate() override {
        if (done) return;
        // Set before the spawn, so later updates return early and the log holds a single "spawn"
        // and "spawned" pair. Hooks logged between those two ran inside instantiate.
        done = true;
        if (g_log) g_log->push_back("spawn");
        World::current().instantiate(tmpl);
        if (g_log) g_log->push_back("spawned");
    }
};

// Worlds are locals of the test bodies, so they are gone before TearDown clears the pointer, and
// the hooks of their destruction still land in the log.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
    // Hands over the lines so far and starts afresh. Calling it without using the result drops
    // setup hooks that the next comparison should not see.
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }
};

TEST_F(LifecycleTest, SceneRunsEveryCreationHookBeforeAnyStartThenSteps) {
    World world;
    world.registerScene("Level", [](World& w) {
        // Each object's behaviours look for the others in onStart, so creation must come first.
        for (const char* n : {"a", "b", "c"}) {
            auto& o = w.createObject(n);
            o.addComponent<Recorder>(n);
        }
        // The lookup by name works while the scene is still being built, but "c" has to exist
        // already, so this comes after the loop.
        auto& child = w.createObject("c1", &w.find("c")->transform());
        child.addComponent<Recorder>("c1");
    });
    world.loadScene("Level");
    // Create and enable run as a pair for one object before the next object gets either. The
    // starts follow in the same order, still inside loadScene, since no frame has run yet.
    EXPECT_EQ(take(), (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable", "c:create",
                                                "c:enable", "c1:create", "c1:enable", "a:start", "b:start",
                                                "c:start", "c1:start"}));
    HeadlessDriver driver(world);
    driver.runFrame();
    // No start shows up here because loadScene already ran them. The whole tree finishes onUpdate
    // before the first onLateUpdate.
    EXPECT_EQ(take(), (std::vector<std::string>{"a:update", "b:update", "c:update", "c1:update", "a:late", "b:late",
                                                "c:late", "c1:late"}));
    EXPECT_EQ(world.activeSceneName(), "Level");
}

TEST_F(LifecycleTest, RunTimeInstantiateCreatesAtOnceAndStartsBeforeItsFirstStep) {
    World world;
    auto& s = world.createObject("spawner").addComponent<Spawner>();
    // The template is assigned after the component was added. That is early enough, because it is
    // first read in onUpdate, which needs a frame.
    s.tmpl = [](GameObject& o) {
        o.setName("clone");
        o.addComponent<Recorder>("x");
        // A child built by the same template: created with the rest once the template is done.
        auto& kid = World::current().createObject("kid", &o.transform());
        kid.addComponent<Recorder>("y");
    };
    HeadlessDriver driver(world);
    driver.runFrame();
    // Creation hooks run inside instantiate; the new behaviours get no step in the frame they
    // were made in, not even the late one.
    EXPECT_EQ(take(), (std::vector<std::string>{"spawn", "x:create", "x:enable", "y:create", "y:enable", "spawned"}));
    driver.runFrame();
    // Both clones start before either one updates, so a start hook can rely on its siblings from
    // the same template being created but not yet stepped.
    EXPECT_EQ(take(), (std::vector<std::string>{"x:start", "y:start", "x:update", "y:update", "x:late", "y:late"}));
}

TEST_F(LifecycleTest, ActivationTogglesEnableDisableAndStopsSteps) {
    World world;
    auto& parent = world.createObject("p");
    auto& child = world.createObject("k", &parent.transform());
    auto& r = child.addComponent<Recorder>("k");
    HeadlessDriver driver(world);
    driver.runFrame();
    // Drops the create, enable, start and first step of "k", leaving only the effects of the
    // toggles below.
    take();

    parent.setActive(false);
    // The child's own flag is untouched by its parent. Only the combined state over its ancestors
    // turns false, and that is what stops its steps.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    driver.runFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"k:disable"}));

    parent.setActive(true);
    driver.runFrame();
    // Coming back runs onEnable again but not onStart, which a behaviour gets once.
    EXPECT_EQ(take(), (std::vector<std::string>{"k:enable", "k:update", "k:late"}));

    r.enabled = false;
    driver.runFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"k:disable"}));
    r.enabled = true;
    // No frame runs between the assignment and this check, so setting enabled calls the hook at
    // once rather than at the next step.
    EXPECT_EQ(take(), (std::vector<std::string>{"k:enable"}));
}

// A behaviour added to an inactive object gets no hooks, not even onCreate. The first activation
// runs create and enable on the spot, and onStart waits for the next frame.
TEST_F(LifecycleTest, ObjectMadeInactiveCreatesOnFirstActivation) {
    World world;
    auto& o = world.createObject("o");
    o.setActive(false);
    o.addComponent<Recorder>("o");
    EXPECT_TRUE(take().empty());
    o.setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"o:create", "o:enable"}));
    HeadlessDriver(world).runFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"o:start", "o:update", "o:late"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildren) {
    World world;
    auto& p = world.createObject("p");
    p.addComponent<Recorder>("p");
    auto& k = world.createObject("k", &p.transform());
    k.addComponent<Recorder>("k");
    Ref<GameObject> rp(p), rk(k);
    Ref<Recorder> rr(k.getComponent<Recorder>());
    HeadlessDriver driver(world);
    driver.runFrame();
    take();

    world.destroy(p);
    EXPECT_TRUE(rp);  // still there until the end of the frame
    driver.runFrame();
    // Destroyed objects still take a full step in their last frame. At its end the parent gets
    // disable and destroy before its child gets the same pair.
    EXPECT_EQ(take(), (std::vector<std::string>{"p:update", "k:update", "p:late", "k:late", "p:disable", "p:destroy",
                                                "k:disable", "k:destroy"}));
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rk);
    EXPECT_FALSE(rr);
    EXPECT_EQ(rr.get(), nullptr);
    EXPECT_EQ(world.objectCount(), 0u);
    // A further frame shows that the hooks of destruction do not run a second time.
    driver.runFrame();
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, DestroyAfterDelayUsesGameTime) {
    World world;
    auto& o = world.createObject("o");
    Ref<GameObject> r(o);
    // With 0.1 s frames, four frames reach 0.4 s and the object lives. Twenty more at time scale 0
    // add nothing, and one frame at scale 1 brings the clock to 0.5 s, when it goes.
    world.destroy(o, 0.5f);
    HeadlessDriver driver(world, 0.1f);
    driver.runFrames(4);
    EXPECT_TRUE(r);
    Time::setTimeScale(0);
    driver.runFrames(20);
    EXPECT_TRUE(r);
    Time::setTimeScale(1);
    driver.runFrames(1);
    EXPECT_FALSE(r);
}

TEST_F(LifecycleTest, DestroyImmediateDuringStepsSkipsTheVictimAndKeepsWalking) {
    World world;
    struct Killer : Behaviour {
        Ref<GameObject> victim;
        void onUpdate() override {
            // The weak ref reads null once the victim is gone, so later updates do nothing.
            if (auto* v = victim.get()) World::current().destroyImmediate(*v);
        }
    };
    auto& a = world.createObject("a");
    auto& killer = a.addComponent<Killer>();
    auto& b = world.createObject("b");
    b.addComponent<Recorder>("b");
    auto& c = world.createObject("c");
    c.addComponent<Recorder>("c");
    killer.victim = &b;
    HeadlessDriver driver(world);
    driver.runFrame();
    // Starts run before updates, so "b" still starts in this frame. Then "a" updates first and
    // destroys it, which removes its update and late step, while "c" behind it in the walk still
    // gets both.
    EXPECT_EQ(take(), (std::vector<std::string>{"b:create", "b:enable", "c:create", "c:enable", "b:start", "c:start",
                                                "b:disable", "b:destroy", "c:update", "c:late"}));
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneLoadsAndSceneObjectsDoNot) {
    World world;
    std::vector<std::string> loaded;
    // The name arrives as a view, so it is copied into a string to be kept beyond the call.
    world.sceneLoaded += [&](std::string_view n) { loaded.emplace_back(n); };
    Ref<GameObject> keeper, local;
    world.registerScene("A", [&](World& w) {
        auto& k = w.createObject("keeper");
        k.addComponent<Recorder>("keeper");
        // Moves the object into the persistent scene, which is why loading "B" leaves it alive
        // while "local" goes with scene "A".
        w.dontDestroyOnLoad(k);
        keeper = &k;
        local = &w.createObject("local");
    });
    world.registerScene("B", [](World& w) { w.createObject("other"); });
    world.loadScene("A");
    take();
    HeadlessDriver driver(world);
    world.loadScene("B");  // outside a frame: at once
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(local);
    EXPECT_EQ(keeper->scene(), &world.persistentScene());
    EXPECT_EQ(world.activeSceneName(), "B");
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(take().empty());  // the kept object saw no hooks

    // Unlike loadScene outside a frame, the asynchronous load only takes effect when a frame runs.
    // The builder then runs again and points keeper and local at new objects.
    auto async = world.loadSceneAsync("A");
    EXPECT_FALSE(async.isDone());
    driver.runFrame();
    EXPECT_TRUE(async.isDone());
    EXPECT_EQ(world.activeSceneName(), "A");
}

TEST_F(LifecycleTest, ReloadsHoldNoMoreThanTheTwoLiveScenes) {
    World world;
    world.registerScene("A", [](World& w) { w.createObject("a"); });
    world.registerScene("B", [](World& w) { w.createObject("b"); });
    HeadlessDriver driver(world);
    auto first = world.loadSceneAsync("A");
    driver.runFrame();
    // Each round does one immediate load and one that completes in the frame, so two scenes are
    // replaced per round. Anything left behind by a load would show in the counts after 50 rounds.
    for (int i = 0; i < 50; ++i) {
        world.loadScene(i % 2 ? "A" : "B");
        world.loadSceneAsync(i % 2 ? "B" : "A");
        driver.runFrame();
    }
    EXPECT_EQ(world.sceneCount(), 2u);  // the persistent scene and the active one
    EXPECT_TRUE(first.isDone());        // a handle kept across later loads still reads
    EXPECT_EQ(first.sceneName(), "A");
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(LifecycleTest, UnknownSceneLogsAndChangesNothing) {
    World world;
    LogCapture cap;
    world.registerScene("A", [](World& w) { w.createObject("x"); });
    world.loadScene("A");
    world.loadScene("Nope");
    EXPECT_EQ(world.activeSceneName(), "A");
    EXPECT_TRUE(cap.contains("Scene 'Nope' is not registered; nothing was loaded"));
    // The handle for an unknown scene is done from the start, so code that waits on it does not
    // wait forever.
    EXPECT_TRUE(world.loadSceneAsync("Nope").isDone());
}

TEST_F(LifecycleTest, ObjectsBuiltInASceneStartHookStartBeforeTheFirstFrame) {
    World world;
    struct Builder : Behaviour {
        void onStart() override {
            if (g_log) g_log->push_back("build");
            for (const char* n : {"p1", "p2"})
                World::current().instantiate([n](GameObject& o) { o.addComponent<Recorder>(n); });
        }
    };
    world.registerScene("Main", [](World& w) { w.createObject("way").addComponent<Builder>(); });
    world.loadScene("Main");
    // Objects made in a start hook are created inside instantiate, but their own starts wait until
    // the running hook has returned. loadScene still runs them before it returns, so the first
    // frame holds only steps.
    EXPECT_EQ(take(), (std::vector<std::string>{"build", "p1:create", "p1:enable", "p2:create", "p2:enable",
                                                "p1:start", "p2:start"}));
    HeadlessDriver(world).runFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"p1:update", "p2:update", "p1:late", "p2:late"}));
}

TEST_F(LifecycleTest, HooksThatChangeTheTreeWhileItIsWalkedLeaveItConsistent) {
    World world;
    // Changes the tree from inside a hook: when its object is disabled it destroys one sibling and
    // moves another to a different parent.
    struct Meddler : Behaviour {
        Ref<GameObject> victim, mover;
        Transform* newParent = nullptr;
        void onDisable() override {
            if (auto* v = victim.get()) World::current().destroyImmediate(*v);
            if (auto* m = mover.get()) m->transform().setParent(newParent);
        }
    };
    auto& root = world.createObject("root");
    auto& a = world.createObject("a", &root.transform());
    auto& b = world.createObject("b", &root.transform());
    b.addComponent<Recorder>("b");
    auto& c = world.createObject("c", &root.transform());
    c.addComponent<Recorder>("c");
    auto& elsewhere = world.createObject("elsewhere");
    auto& m = a.addComponent<Meddler>();
    m.victim = &b;
    m.mover = &c;
    m.newParent = &elsewhere.transform();
    take();

    // Walks the children of root while "a" removes "b" and "c" from that same list. Only "a" is
    // left under root afterwards.
    root.setActive(false);
    EXPECT_EQ(root.transform().childCount(), 1);
    EXPECT_EQ(elsewhere.transform().childCount(), 1);
    EXPECT_TRUE(c.activeInHierarchy());  // moved out from under the inactive root
    root.setActive(true);
    HeadlessDriver(world).runFrame();
    EXPECT_TRUE(world.find("a"));
    EXPECT_FALSE(world.find("b"));
    auto trace = take();
    // Counts of exactly one rule out both a skipped object and one visited twice: "b" is destroyed
    // once, and "c" steps once in its new place.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "b:destroy"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c:update"), 1);
}

TEST_F(LifecycleTest, EndOfTheWorldDestroysEveryObjectWithItsHooks) {
    {
        World world;
        world.createObject("a").addComponent<Recorder>("a");
        auto& keep = world.createObject("keep");
        keep.addComponent<Recorder>("keep");
        world.dontDestroyOnLoad(keep);
        take();
    }
    auto trace = take();
    // Sorted, so the check does not depend on whether the scene's object or the persistent one is
    // destroyed first.
    std::sort(trace.begin(), trace.end());
    EXPECT_EQ(trace, (std::vector<std::string>{"a:destroy", "a:disable", "keep:destroy", "keep:disable"}));
}

}  // namespace
