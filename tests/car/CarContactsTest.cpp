/*
 * Puts a car on short test roads and checks what it does to the things it meets, and they to it: a
 * solid wall, a trigger tagged as a wall, a coin, and the camera waiting to follow. The contact
 * tests place the car just before the object with a set velocity, step enough frames to reach it,
 * then read the car's state.
 */
#include "car/CameraFollow.h"
#include "car/CarCollider.h"
#include "car/CarRig.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "scenes/CollisionLayers.h"
#include "engine/Log.h"
#include "track/Coin.h"

using car_test::CarRig;
using engine::Vector2;

class CarContactsTest : public car_test::CarTest {};

TEST_F(CarContactsTest, CameraFollowsOnlyOnceTheCarIsWithinItsReach) {
    // The reach is exclusive: a gap of 0.19 starts the following, exactly 0.2 does not.
    struct Case {
        float gap;
        bool follows;
    } cases[] = {{0.19f, true}, {0.2f, false}, {1.0f, false}};
    for (const Case& c : cases) {
        CarRig rig("line");
        auto& cam = rig.world().createObject("Main Camera");
        cam.addComponent<engine::Camera>();
        auto& follow = cam.addComponent<CameraFollow>();
        follow.car = &rig.carTransform();
        cam.transform().setPosition({0, c.gap, -10});
        rig.carTransform().setPosition({0, 0, -1});
        rig.frames(1);
        EXPECT_EQ(follow.allowMove, c.follows) << c.gap;
        // A following camera lands on the car's new height within one frame; one that is not yet
        // following must not jump there.
        rig.carTransform().setPosition({0, 9, -1});
        rig.frames(1);
        EXPECT_EQ(cam.transform().position().y == 9.0f, c.follows) << c.gap;
    }
}

TEST_F(CarContactsTest, AWallTaggedTriggerDoesNotCrashTheCar) {
    CarRig rig("line");
    auto& wallTrigger = rig.world().createObject("wallTrigger");
    wallTrigger.setTag("wall");
    wallTrigger.transform().setPosition({0, 9, 0});
    auto& box = wallTrigger.addComponent<engine::BoxCollider2D>();
    box.setTrigger(true);
    box.setSize({3, 0.5f});
    box.setCategoryBits(scenes::kLayerRoadTrigger);
    rig.place({0, 8.0f}, {0, 7});
    // Twenty frames at 60 a second and speed 7 carry the car about 2.3 units, from 8 to 10.3, so
    // ending beyond 9.5 means it went through the trigger.
    rig.frames(20);
    EXPECT_GT(rig.carTransform().position().y, 9.5f);
    EXPECT_FALSE(rig.car->endGame());
}

TEST_F(CarContactsTest, CoinWithoutMusicPlayerStillCountsAndIsRemovedButSteersNothing) {
    CarRig rig("line", {road_test::beat(15.083f / 7)});  // one coin, mid-straight at (0, 8.853)
    auto coins = rig.road.root()->getComponentsInChildren<Coin>();
    ASSERT_EQ(coins.size(), 1u);
    int eaten = 0;
    CarEvents::of(rig.world()).coinEaten += [&](const CoinPickup& p) {
        ++eaten;
        EXPECT_EQ(p.onTime, 0);
    };
    rig.place({0, 8.0f}, {0, 7});
    rig.frames(20);
    EXPECT_EQ(eaten, 1);
    EXPECT_TRUE(rig.road.root()->getComponentsInChildren<Coin>().empty());
    EXPECT_FALSE(rig.car->searchCoinGetCoin());
    EXPECT_FALSE(rig.car->endGame());
}

TEST_F(CarContactsTest, HittingAStraightsWallCrashesTheCar) {
    CarRig rig("line,line");
    rig.place({0, 8.0f}, {7, 0});  // straight into the right wall at x = 1.5
    // The wall is 1.5 units away, about 13 frames at speed 7, so 30 frames leave time for the
    // crash to take effect.
    rig.frames(30);
    EXPECT_TRUE(rig.car->endGame());
    EXPECT_TRUE(rig.body().isKinematic());
    // The car must stop on its own side of the wall.
    EXPECT_LT(rig.carTransform().position().x, 1.5f);
}
