// Contact notifications: when they come, to whom, how often, filtering, and destruction inside them.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "PhysicsFixture.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace physics_test;

namespace {
constexpr uint16_t kCarBits = 0x0002, kWallBits = 0x0004, kTriggerBits = 0x0008, kProbeBits = 0x0010;

// Destroys an object when told about a contact, at once or at the end of the frame.
struct DestroyOnContact : Behaviour {
    bool now = true;
    bool other = true;  // the other collider's object, or its own
    int calls = 0;
    void hit(Collider2D& c) {
        ++calls;
        GameObject& target = other ? c.gameObject() : gameObject();
        if (now)
            World::current().destroyImmediate(target);
        else
            World::current().destroy(target);
    }
    void onTriggerEnter(Collider2D& c) override { hit(c); }
    void onCollisionEnter(Collider2D& c) override { hit(c); }
};

// The step a trigger was told in and the moment its hook read.
struct MeetingClock : Behaviour {
    int step = -1;
    double moment = -1;
    void onTriggerEnter(Collider2D&) override {
        step = Physics2D::current().stepCount();
        moment = Time::unscaledNow();
    }
};
}  // namespace

TEST_F(PhysicsTest, ATriggerIsToldAfterTheStepInWhichThePairMetAtTheMomentTheyMet) {
    // The car's front edge is 0.9 ahead of its centre, the bar 0.02 thick, and Box2D's boxes
    // touch 0.02 apart (their skins): they meet when the centre is 0.93 short of the bar.
    struct Case {
        float barY, speed;
    } cases[] = {{1.0f, 7}, {1.04f, 7}, {1.13f, 7}, {1.5f, 26.7f}, {1.2f, 2}};
    std::vector<MeetingClock*> clocks;
    float lane = 0;  // each case on a lane of its own, far from the others
    for (const Case& c : cases) {
        GameObject& body = car({lane, 0}, {0, c.speed});
        clocks.push_back(&body.addComponent<MeetingClock>());
        trigger("bar", {lane, c.barY}, {0.5f, 0.02f});
        lane += 10;
    }
    frames(20);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const double met = (c.barY - 0.93) / c.speed;
        EXPECT_NEAR(clocks[i]->moment, met, 0.003 / c.speed) << c.barY << " at " << c.speed;
        EXPECT_EQ(clocks[i]->step, static_cast<int>(std::ceil(met / kFrame))) << c.barY << " at " << c.speed;
    }
}

TEST_F(PhysicsTest, BetweenStepsTheBodiesMomentIsTheLatestStepsEnd) {
    // Frames of 1/60 s against steps of 0.02 s: the frame's moment runs up to a step ahead of the
    // bodies, the bodies' moment is where they were put.
    GameObject& c = car({0, 0}, {0, 5});
    for (int f = 1; f <= 12; ++f) {
        world.step(1.0f / 60);
        AtPhysicsMoment atBodies;
        const double moment = Time::unscaledNow();
        EXPECT_NEAR(moment, physics().stepCount() * 0.02, 1e-6) << "frame " << f;
        EXPECT_NEAR(c.transform().position().y, 5 * moment, 1e-4) << "frame " << f;
    }
    EXPECT_NEAR(Time::unscaledNow(), 12.0 / 60, 1e-6);
}

TEST_F(PhysicsTest, BoxDrivenIntoWallGetsOneCollisionEnterEachSideAfterTheStep) {
    GameObject& c = car({0, 0}, {0, 7});
    GameObject& w = wall("wall", {-3, 3}, {3, 3});
    frames(60);  // hits at ~0.3 s, then rests against the wall while the velocity is spent
    EXPECT_EQ(log(c).collisions, std::vector<std::string>{"wall"});
    EXPECT_EQ(log(w).collisions, std::vector<std::string>{"car"});
    EXPECT_TRUE(log(c).triggers.empty());
    EXPECT_TRUE(log(c).afterWriteBack);
    EXPECT_LT(c.transform().position().y, 3.0f - 0.89f);  // stopped by the wall, not through it

    // Driving off and back again is a new contact.
    EXPECT_TRUE(log(c).collisionExits.empty());
    c.getComponent<Rigidbody2D>()->setVelocity({0, -5});
    frames(10);
    EXPECT_EQ(log(w).collisionExits, std::vector<std::string>{"car"});
    c.getComponent<Rigidbody2D>()->setVelocity({0, 5});
    frames(20);
    EXPECT_EQ(log(c).collisions.size(), 2u);
    EXPECT_EQ(log(w).collisions.size(), 2u);
}

TEST_F(PhysicsTest, BoxPassingTriggerGetsOneTriggerEnterAndKeepsItsVelocity) {
    GameObject& c = car({0, 0}, {0, 7});
    GameObject& coin = trigger("coin", {0, 4}, {0.5f, 0.5f});
    frames(100);
    EXPECT_EQ(log(c).triggers, std::vector<std::string>{"coin"});
    EXPECT_EQ(log(coin).triggers, std::vector<std::string>{"car"});
    EXPECT_EQ(log(c).triggerExits, std::vector<std::string>{"coin"});
    EXPECT_EQ(log(coin).triggerExits, std::vector<std::string>{"car"});
    EXPECT_TRUE(log(c).collisions.empty());
    EXPECT_NEAR(c.transform().position().y, 14.0f, 1e-3f);
    EXPECT_NEAR(c.getComponent<Rigidbody2D>()->velocity().y, 7.0f, 1e-4f);
}

TEST_F(PhysicsTest, ChainWallStopsABodyFromEitherSide) {
    // Box2D's own chains are one-sided; these walls must hold from inside and outside a bend.
    for (float from : {-1.0f, 1.0f}) {
        World w;
        GameObject& arc = w.createObject("arc");
        arc.addComponent<ChainCollider2D>().setPoints({{-3, 0}, {-1, 0.5f}, {1, 0.5f}, {3, 0}});
        GameObject& c = w.createObject("car");
        c.transform().setPosition(Vector3(0, 3 * from, 0));
        c.addComponent<Rigidbody2D>().setVelocity({0, -7 * from});
        c.addComponent<BoxCollider2D>().setSize({0.9f, 1.8f});
        auto& l = c.addComponent<ContactLog>();
        for (int i = 0; i < 60; ++i) w.step(kFrame);
        EXPECT_EQ(l.collisions, std::vector<std::string>{"arc"}) << "from " << from;
        EXPECT_GT(c.transform().position().y * from, 0.3f) << "from " << from;  // stayed its side
    }
}

TEST_F(PhysicsTest, HooksReachTheParentChainUpToTheBodyAndNoFurther) {
    GameObject& rig = object("rig", {0, 0});
    rig.addComponent<ContactLog>();
    GameObject& c = object("car", {0, 0}, &rig.transform());
    c.addComponent<Rigidbody2D>().setVelocity({0, 7});
    c.addComponent<ContactLog>();
    GameObject& mid = object("mid", {0, 0}, &c.transform());
    mid.addComponent<ContactLog>();
    GameObject& probe = object("probe", {0, 0.5f}, &mid.transform());
    probe.addComponent<BoxCollider2D>().setTrigger(true);
    probe.addComponent<ContactLog>();
    GameObject& coin = trigger("coin", {0, 4}, {0.5f, 0.5f});
    frames(60);
    EXPECT_EQ(log(probe).triggers, std::vector<std::string>{"coin"});
    EXPECT_EQ(log(mid).triggers, std::vector<std::string>{"coin"});
    EXPECT_EQ(log(c).triggers, std::vector<std::string>{"coin"});
    EXPECT_TRUE(log(rig).triggers.empty());
    // The coin hears of the collider that touched it, on the probe.
    EXPECT_EQ(log(coin).triggers, std::vector<std::string>{"probe"});
}

TEST_F(PhysicsTest, KinematicCarMeetsNoStaticTriggerSoTheCarStaysDynamicWithAProbe) {
    // Box2D makes no contact between a kinematic body and static colliders, triggers included.
    GameObject& kin = car({-5, 0}, {0, 7}, BodyType2D::Kinematic);
    GameObject& coinA = trigger("coinA", {-5, 4}, {0.5f, 0.5f});
    GameObject& wallA = wall("wallA", {-7, 9}, {-3, 9});

    // What the game's car does instead: a dynamic body whose solid box meets walls only, and a
    // trigger probe on it that meets the road's triggers only.
    GameObject& dyn = object("car", {5, 0});
    dyn.addComponent<Rigidbody2D>().setVelocity({0, 7});
    auto& body = dyn.addComponent<BoxCollider2D>();
    body.setSize({0.9f, 1.8f});
    body.setCategoryBits(kCarBits);
    body.setMaskBits(kWallBits);
    auto& probe = dyn.addComponent<BoxCollider2D>();
    probe.setSize({0.9f, 1.8f});
    probe.setTrigger(true);
    probe.setCategoryBits(kProbeBits);
    probe.setMaskBits(kTriggerBits);
    dyn.addComponent<ContactLog>();
    GameObject& coinB = trigger("coinB", {5, 4}, {0.5f, 0.5f});
    coinB.getComponent<BoxCollider2D>()->setCategoryBits(kTriggerBits);
    GameObject& wallB = wall("wallB", {3, 9}, {7, 9});
    wallB.getComponent<EdgeCollider2D>()->setCategoryBits(kWallBits);

    frames(100);
    EXPECT_TRUE(log(kin).triggers.empty());
    EXPECT_TRUE(log(coinA).triggers.empty());
    EXPECT_TRUE(log(wallA).collisions.empty());
    EXPECT_GT(kin.transform().position().y, 12.0f);  // drove through both

    EXPECT_EQ(log(dyn).triggers, std::vector<std::string>{"coinB"});  // the probe, once
    EXPECT_EQ(log(dyn).collisions, std::vector<std::string>{"wallB"});
    EXPECT_EQ(log(coinB).triggers, std::vector<std::string>{"car"});
    EXPECT_LT(dyn.transform().position().y, 9.0f);
}

TEST_F(PhysicsTest, CategoryAndMaskDecideWhoMeets) {
    struct Case {
        uint16_t carCategory, carMask, wallCategory, wallMask;
        bool meet;
    };
    const Case cases[] = {
        {0x0001, 0xFFFF, 0x0001, 0xFFFF, true},
        {kCarBits, kWallBits, kWallBits, kCarBits, true},
        {kCarBits, kTriggerBits, kWallBits, 0xFFFF, false},  // the car's mask leaves walls out
        {kCarBits, 0xFFFF, kWallBits, kTriggerBits, false},  // the wall's mask leaves cars out
    };
    for (const Case& k : cases) {
        World w;
        GameObject& c = w.createObject("car");
        c.addComponent<Rigidbody2D>().setVelocity({0, 7});
        auto& box = c.addComponent<BoxCollider2D>();
        box.setCategoryBits(k.carCategory);
        box.setMaskBits(k.carMask);
        auto& l = c.addComponent<ContactLog>();
        GameObject& wl = w.createObject("wall");
        auto& edge = wl.addComponent<EdgeCollider2D>();
        edge.setPoints({{-3, 3}, {3, 3}});
        edge.setCategoryBits(k.wallCategory);
        edge.setMaskBits(k.wallMask);
        for (int i = 0; i < 60; ++i) w.step(kFrame);
        EXPECT_EQ(l.collisions.size(), k.meet ? 1u : 0u) << k.carCategory << "/" << k.carMask;
        EXPECT_EQ(c.transform().position().y < 3, k.meet) << k.carCategory << "/" << k.carMask;
    }
}

TEST_F(PhysicsTest, DisablingAColliderRebuildsNoOtherAndReenablingEntersAgain) {
    GameObject& road = object("road", {0, 0});
    auto& left = road.addComponent<EdgeCollider2D>();
    left.setPoints({{-1.5f, -3}, {-1.5f, 3}});
    auto& right = road.addComponent<EdgeCollider2D>();
    right.setPoints({{1.5f, -3}, {1.5f, 3}});
    auto& gate = road.addComponent<BoxCollider2D>();
    gate.setSize({3, 0.5f});
    gate.setTrigger(true);
    road.addComponent<ContactLog>();
    GameObject& c = car({0, 0}, {0, 0});
    frames(1);
    auto fixtures = [&] {
        std::vector<b2Fixture*> out;
        for (b2Body* b = physics().b2world().GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                if (f->GetUserData().pointer != reinterpret_cast<uintptr_t>(&gate)) out.push_back(f);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto before = fixtures();
    EXPECT_EQ(log(c).triggers, std::vector<std::string>{"road"});
    gate.enabled = false;
    frames(1);
    EXPECT_FALSE(gate.hasFixtures());
    EXPECT_EQ(log(c).triggerExits, std::vector<std::string>{"road"});  // both sides hear of it
    EXPECT_EQ(log(road).triggerExits, std::vector<std::string>{"car"});
    EXPECT_EQ(fixtures(), before);
    EXPECT_EQ(physics().overlapCircleAll({0, 0}, 0.1f).size(), 1u);  // the car only
    gate.enabled = true;
    frames(1);
    EXPECT_EQ(fixtures(), before);
    EXPECT_EQ(log(c).triggers.size(), 2u);  // still inside: entered again
}

TEST_F(PhysicsTest, InactiveObjectsTakeNoPart) {
    GameObject& c = car({0, 0}, {0, 7});
    GameObject& coin = trigger("coin", {0, 4}, {0.5f, 0.5f});
    coin.setActive(false);
    frames(50);
    EXPECT_TRUE(log(c).triggers.empty());
    // An inactive body stands still and takes up where it was.
    c.setActive(false);
    frames(10);
    EXPECT_NEAR(c.transform().position().y, 7, 1e-3f);
    c.transform().setPosition(Vector3(0, 0, 0));
    coin.setActive(true);
    c.setActive(true);
    frames(30);
    EXPECT_NEAR(c.transform().position().y, 4.2f, 1e-3f);
    EXPECT_EQ(log(c).triggers, std::vector<std::string>{"coin"});
}

TEST_F(PhysicsTest, DestroyingInsideAHookIsSafe) {
    struct Case {
        bool now, other;
        const char* what;
    };
    for (Case k : {Case{true, true, "other now"}, Case{true, false, "self now"}, Case{false, true, "other at frame end"},
                   Case{false, false, "self at frame end"}}) {
        World w;
        GameObject& coin = w.createObject("coin");
        coin.transform().setPosition(Vector3(0, 3, 0));
        auto& box = coin.addComponent<BoxCollider2D>();
        box.setTrigger(true);
        auto& killer = coin.addComponent<DestroyOnContact>();
        killer.now = k.now;
        killer.other = k.other;
        auto& coinLog = coin.addComponent<ContactLog>();  // after the killer: told only if alive
        GameObject& c = w.createObject("car");
        c.addComponent<Rigidbody2D>().setVelocity({0, 7});
        c.addComponent<BoxCollider2D>();
        Ref<ContactLog> carLog = &c.addComponent<ContactLog>();
        Ref<GameObject> carRef = &c, coinRef = &coin;
        Ref<ContactLog> coinLogRef = &coinLog;
        for (int i = 0; i < 60; ++i) w.step(kFrame);
        if (coinRef) {
            EXPECT_EQ(killer.calls, 1) << k.what;
        }
        if (k.other) {
            EXPECT_FALSE(carRef) << k.what;
            if (!k.now) {
                // Deferred: both sides heard of the contact before the car went.
                ASSERT_TRUE(coinLogRef) << k.what;
                EXPECT_EQ(coinLogRef->triggers, std::vector<std::string>{"car"}) << k.what;
            } else {
                EXPECT_TRUE(coinLogRef->triggers.empty()) << k.what;
            }
        } else {
            EXPECT_FALSE(coinRef) << k.what;
            ASSERT_TRUE(carRef) << k.what;
            // The coin was made first, so it hears first; the car is told only if the coin still
        // stands when its turn comes.
            EXPECT_EQ(carLog->triggers.size(), k.now ? 0u : 1u) << k.what;
            EXPECT_GT(carRef->transform().position().y, 8.0f) << k.what;
        }
        EXPECT_EQ(names(Physics2D::of(w).overlapCircleAll({0, 3}, 0.2f)),
                  k.other ? std::vector<std::string>{"coin"} : std::vector<std::string>{})
            << k.what;
        // Only the world anchor (if made) and what is left stands in Box2D.
        EXPECT_LE(Physics2D::of(w).bodyCount(), 1) << k.what;
    }
}

namespace physics_test {

// A hook that throws (a save that failed inside a coin pickup) is that hook's failure alone: the
// rest of its batch and every later contact are still told, and the body still stops at walls.
struct ThrowingHook : Behaviour {
    void onTriggerEnter(Collider2D&) override { throw std::runtime_error("disk full"); }
};

TEST_F(PhysicsTest, AThrowingHookStopsNoLaterDelivery) {
    GameObject& c = object("car", {0, 0});
    auto& rb = c.addComponent<Rigidbody2D>();
    rb.setVelocity({0, 7});
    c.addComponent<BoxCollider2D>().setSize({0.9f, 1.8f});
    c.addComponent<ThrowingHook>();
    c.addComponent<ContactLog>();
    trigger("coin1", {0, 3}, {0.5f, 0.5f});
    trigger("coin2", {0, 6}, {0.5f, 0.5f});
    wall("wall", {-5, 10}, {5, 10});
    LogCapture capture;
    frames(150);
    EXPECT_EQ(log(c).triggers, (std::vector<std::string>{"coin1", "coin2"}));
    EXPECT_EQ(log(c).collisions, std::vector<std::string>{"wall"});
    EXPECT_LT(c.transform().position().y, 10.0f);
    EXPECT_EQ(capture.count("'car' onTriggerEnter failed: disk full"), 2u);
}

// However far a frame falls behind, it runs a bounded number of steps and says so once.
TEST_F(PhysicsTest, AFrameFarBehindDropsPhysicsTimeWithOneWarning) {
    physics();
    int steps = 0;
    struct Counter : Behaviour {
        int* steps = nullptr;
        void onFixedUpdate() override { ++*steps; }
    };
    world.createObject("counter").addComponent<Counter>().steps = &steps;
    Time::setFixedDeltaTime(0.0005f);
    LogCapture capture;
    world.step(60.0f);
    world.step(60.0f);
    const int perFrame = static_cast<int>(Time::kMaxFixedTimePerFrame / 0.0005);
    EXPECT_LE(steps, 2 * perFrame + 2);
    EXPECT_GE(steps, 2 * perFrame - 2);
    EXPECT_EQ(capture.lines().size(), 1u);
    steps = 0;
    world.step(kFrame);  // caught up: an ordinary frame runs its own steps
    EXPECT_NEAR(steps, 40, 1);
    for (float bad : {0.0f, 1e-9f, 0.5f, std::nanf("")}) Time::setFixedDeltaTime(bad);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.0005f);
}

}  // namespace physics_test
