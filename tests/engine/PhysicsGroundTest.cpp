// Ground that stands still shares a body per square of the world (Box2D's step walks every body,
// so a road of any length costs the same to step); moving ground gets a body of its own without
// its contacts ending or beginning again.
#include "PhysicsFixture.h"

#include <string>

using namespace physics_test;

TEST_F(PhysicsTest, StillGroundSharesABodyPerSquareAndIsFoundWhereItStands) {
    // Forty coins near the start and forty a long way off, turned and scaled: two squares, two bodies.
    for (int i = 0; i < 40; ++i) {
        GameObject& near = trigger("near" + std::to_string(i), {1.5f * static_cast<float>(i % 20), 2.0f * static_cast<float>(i / 20)}, {1, 0.5f});
        near.transform().setRotation(30);
        GameObject& far = trigger("far" + std::to_string(i), {900 + 3.0f * static_cast<float>(i % 20), 700 + 3.0f * static_cast<float>(i / 20)}, {1, 0.5f});
        far.transform().setLocalScale(Vector3(2, 1, 1));
    }
    frames(1);
    EXPECT_EQ(physics().bodyCount(), 2);
    // Each shape stands where its object is, turned and scaled with it.
    EXPECT_EQ(names(physics().overlapCircleAll({3, 2}, 0.05f)), std::vector<std::string>{"near22"});
    // 30 degrees turn a 1 x 0.5 box's corner at (0.5, 0.25) to (0.308, 0.466).
    EXPECT_EQ(names(physics().overlapCircleAll({0.30f, 0.45f}, 0.02f)), std::vector<std::string>{"near0"});
    EXPECT_TRUE(physics().overlapCircleAll({0.30f, -0.45f}, 0.02f).empty());
    // Scaled by 2 along x: 2 wide, reaching 0.95 from its centre but not 1.15.
    EXPECT_EQ(names(physics().overlapCircleAll({900.95f, 700}, 0.02f)), std::vector<std::string>{"far0"});
    EXPECT_TRUE(physics().overlapCircleAll({898.85f, 700}, 0.02f).empty());

    // A car driven through a row of them is told of each once, in order.
    GameObject& c = car({0, -3}, {0, 10});
    frames(50);
    EXPECT_EQ(log(c).triggers, (std::vector<std::string>{"near0", "near20"}));

    // The squares' bodies go with the last of their ground.
    for (int i = 0; i < 40; ++i) {
        world.destroyImmediate(*world.find("near" + std::to_string(i)));
        world.destroyImmediate(*world.find("far" + std::to_string(i)));
    }
    frames(1);
    EXPECT_EQ(physics().bodyCount(), 1);  // the car's
}

TEST_F(PhysicsTest, GroundMovedWhileTouchedKeepsItsContactAndPartsWhenItIsMovedAway) {
    GameObject& coin = trigger("coin", {0, 0}, {2, 2});
    GameObject& c = car({0, 0}, {0, 0});  // at rest
    frames(2);
    ASSERT_EQ(log(c).triggers, std::vector<std::string>{"coin"});
    // Moved a little, still around the car: the same contact, nothing told again.
    coin.transform().setPosition(Vector3(0.3f, 0, 0));
    frames(2);
    EXPECT_EQ(log(c).triggers, std::vector<std::string>{"coin"});
    EXPECT_TRUE(log(c).triggerExits.empty());
    EXPECT_TRUE(log(coin).triggerExits.empty());
    // Moved off the car: both sides hear it part, once.
    coin.transform().setPosition(Vector3(10, 0, 0));
    frames(2);
    EXPECT_EQ(log(c).triggerExits, std::vector<std::string>{"coin"});
    EXPECT_EQ(log(coin).triggerExits, std::vector<std::string>{"car"});
    EXPECT_EQ(names(physics().overlapCircleAll({10, 0}, 0.1f)), std::vector<std::string>{"coin"});
}

TEST_F(PhysicsTest, AThinTriggerFarFromTheOriginStillHasItsShapeAndIsMet) {
    // A coin's bar (3 x 0.02) on ground a long way out, as a road laid for many minutes reaches:
    // its shape is measured where it stands, not lost to the size of its coordinates.
    struct Case {
        Vector2 at;
        float turn;
    };
    for (Case c : {Case{{2, 3}, 0}, Case{{705.154f, 798.428f}, 90}, Case{{1500.3f, -2200.7f}, 0}, Case{{-4000.1f, 3000.9f}, 90}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        GameObject& bar = trigger("bar", c.at, {3, 0.02f});
        bar.transform().setRotation(c.turn);
        frames(1);
        EXPECT_TRUE(bar.getComponent<BoxCollider2D>()->hasFixtures());
        EXPECT_EQ(names(physics().overlapCircleAll(c.at, 0.005f)), std::vector<std::string>{"bar"});
        world.destroyImmediate(bar);
    }
}
