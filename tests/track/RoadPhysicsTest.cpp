// A car-sized dynamic box driven along built roads in the physics world: the walls stand where
// the road's edges are, the coin bars fire on the centre line, and a loop turn's crossing lets
// only one of its two straights act on the car at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "RoadFixture.h"
#include "engine/BoxCollider2D.h"
#include "engine/Collider2D.h"
#include "engine/EdgeCollider2D.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Time.h"
#include "track/CircleWay.h"
#include "track/Coin.h"
#include "track/DriftPoint.h"

using namespace road_test;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Follows a path given by arc length at a fixed speed, one physics step at a time, by setting the
// body's velocity toward the next point and turning it along the way.
struct PathDriver : engine::Behaviour {
    std::function<Vector2(float)> path;        // point at arc length s
    std::function<float(float)> heading;       // travel angle in degrees at s
    float speed = 7;
    float s = 0;
    float length = 0;
    std::vector<std::string> triggers, collisions;
    std::vector<float> coinTimes;

    void onFixedUpdate() override {
        float dt = engine::Time::fixedDeltaTime();
        auto* body = gameObject().getComponent<engine::Rigidbody2D>();
        if (s >= length) {
            body->setVelocity({0, 0});
            return;
        }
        float next = std::min(length, s + speed * dt);
        Vector2 here = Vector2(transform().position());
        body->setVelocity((path(next) - here) / dt);
        transform().setRotation(heading(next) - 90);
        s = next;
    }
    void onTriggerEnter(engine::Collider2D& other) override {
        triggers.push_back(other.gameObject().tag());
        // Eaten coins go, as the car's contact handler removes them.
        if (auto* coin = other.gameObject().getComponent<Coin>()) {
            coinTimes.push_back(coin->timeLine);
            engine::World::current().destroy(other.gameObject());
        }
    }
    void onCollisionEnter(engine::Collider2D& other) override { collisions.push_back(other.gameObject().tag()); }
};

GameObject& addCar(engine::World& world, Vector2 at, float headingDeg) {
    GameObject& car = world.createObject("car");
    car.setTag("Player");
    car.transform().setPosition(Vector3(at, -1));
    car.transform().setRotation(headingDeg - 90);
    auto& body = car.addComponent<engine::Rigidbody2D>();
    body.setBodyType(engine::BodyType2D::Dynamic);
    car.addComponent<engine::BoxCollider2D>().setSize({0.9f, 1.8f});
    car.addComponent<PathDriver>();
    return car;
}

void run(engine::World& world, PathDriver& driver) {
    for (int i = 0; i < 2000 && driver.s < driver.length; ++i) world.step(0.02f);
    world.step(0.02f);
}

size_t coinCount(Road& road) {
    size_t n = 0;
    for (auto* p : road.pieces()) n += p->getComponentsInChildren<Coin>(true).size();
    return n;
}

}  // namespace

class RoadPhysicsTest : public RoadTest {};

TEST_F(RoadPhysicsTest, CentreLineThroughStraightBendStraightMeetsEveryCoinAndNoWall) {
    // line 12.083..18.083, left bend (pivot (-2.704, 11.853)), line 22.008..28.008.
    // Centre line for each lateral offset: up x = off, quarter circle about the pivot at
    // radius 2.704 + off, then left at y = 14.557 + off.
    const Vector2 pivot{-2.704f, 11.853f};
    for (float offset : {0.0f, 1.2f}) {
        SCOPED_TRACE(offset);
        Road r("line,left,line", beatsAtDistances({13, 16, 17.9f, 23, 25, 27.9f}));
        ASSERT_EQ(coinCount(r), 6u);
        const float radius = 2.704f + offset;
        const float up = 11.853f - 5.0f, arc = radius * engine::kPi / 2, left = 6.5f;
        GameObject& car = addCar(r.world, {offset, 5.0f}, 90);
        auto& d = *car.getComponent<PathDriver>();
        d.length = up + arc + left;
        d.path = [=](float s) {
            if (s <= up) return Vector2{offset, 5.0f + s};
            if (s <= up + arc) {
                float a = (s - up) / radius;
                return pivot + Vector2{std::cos(a), std::sin(a)} * radius;
            }
            return Vector2{pivot.x - (s - up - arc), pivot.y + radius};
        };
        d.heading = [=](float s) {
            if (s <= up) return 90.0f;
            if (s <= up + arc) return 90.0f + (s - up) / radius * engine::kRad2Deg;
            return 180.0f;
        };
        run(r.world, d);
        if (offset == 0) {
            EXPECT_TRUE(d.collisions.empty()) << "touched " << d.collisions.front();
            EXPECT_EQ(d.coinTimes.size(), 6u);
            EXPECT_TRUE(std::is_sorted(d.coinTimes.begin(), d.coinTimes.end()));
            Vector3 end = car.transform().position();
            EXPECT_NEAR(end.x, pivot.x - left, 0.05f);
            EXPECT_NEAR(end.y, 14.557f, 0.05f);
        } else {
            // 1.2 off the centre line the car's edge reaches past the outer walls.
            ASSERT_FALSE(d.collisions.empty());
            EXPECT_TRUE(d.collisions.front() == "wall" || d.collisions.front() == "curvewall");
        }
    }
}

TEST_F(RoadPhysicsTest, LoopCrossingLetsOnlyOneStraightActOnTheCar) {
    // Entry straight x = 0 from y 5.853 to 11.853; exit straight y = 9.149 from x -2.704 to 3.296.
    Road road("rCircle,line", beatsAtDistances({15, 31, 33, 40}));
    GameObject& first = road.piece(0);
    GameObject& exit = road.piece(4);
    auto* crossing = road.piece(3).getComponent<CircleWay>();
    ASSERT_NE(crossing, nullptr);
    auto walls = [](GameObject& o) {
        int on = 0;
        for (auto* e : o.getComponents<engine::EdgeCollider2D>()) on += e->enabled ? 1 : 0;
        return on;
    };
    auto coinsOn = [](GameObject& o) {
        int on = 0;
        for (auto* c : o.getComponentsInChildren<Coin>(true))
            on += c->gameObject().getComponent<engine::BoxCollider2D>()->enabled ? 1 : 0;
        return on;
    };
    ASSERT_EQ(exit.getComponentsInChildren<Coin>(true).size(), 2u);

    // Entry side: the exit straight is held in front of the road with its walls and coins off.
    EXPECT_FALSE(crossing->onExitSide());
    EXPECT_FLOAT_EQ(exit.transform().position().z, -2.1f);
    EXPECT_EQ(walls(exit), 0);
    EXPECT_EQ(coinsOn(exit), 0);
    EXPECT_EQ(walls(first), 2);
    {
        // Driving up the entry straight under the exit straight meets neither its walls nor its coins.
        GameObject& car = addCar(road.world, {0, 5.0f}, 90);
        auto& d = *car.getComponent<PathDriver>();
        d.length = 6.5f;
        d.path = [](float s) { return Vector2{0, 5.0f + s}; };
        d.heading = [](float) { return 90.0f; };
        run(road.world, d);
        EXPECT_TRUE(d.collisions.empty());
        EXPECT_EQ(d.coinTimes, std::vector<float>{15.0f / 7});
        road.world.destroyImmediate(car);
    }

    // The first tie to the third anchor: the exit side.
    DriftPoint* anchor = crossing->driftPoint.get();
    ASSERT_NE(anchor, nullptr);
    anchor->firstTouchAction.invoke();
    EXPECT_TRUE(crossing->onExitSide());
    EXPECT_FLOAT_EQ(exit.transform().position().z, -0.1f);
    EXPECT_EQ(walls(exit), 2);
    EXPECT_EQ(coinsOn(exit), 2);
    EXPECT_EQ(walls(first), 0);

    // A revive before the anchor: back to the entry side; the exit coins keep the state they have.
    anchor->reviveAction.invoke();
    EXPECT_FALSE(crossing->onExitSide());
    EXPECT_FLOAT_EQ(exit.transform().position().z, -2.1f);
    EXPECT_EQ(walls(exit), 0);
    EXPECT_EQ(walls(first), 2);
    EXPECT_EQ(coinsOn(exit), 2);
    // The next tie after the revive moves the crossing to the exit side again.
    anchor->firstTouchAction.invoke();
    EXPECT_TRUE(crossing->onExitSide());
    EXPECT_EQ(walls(first), 0);
    {
        // Along the exit straight the entry straight's walls no longer stop the car.
        GameObject& car = addCar(road.world, {-2.704f, 9.149f}, 0);
        auto& d = *car.getComponent<PathDriver>();
        d.length = 6;
        d.path = [](float s) { return Vector2{-2.704f + s, 9.149f}; };
        d.heading = [](float) { return 0.0f; };
        run(road.world, d);
        EXPECT_TRUE(d.collisions.empty());
        EXPECT_EQ(d.coinTimes.size(), 2u);
        road.world.destroyImmediate(car);
    }
}

TEST_F(RoadPhysicsTest, AnchorSearchCircleReportsTheBendsAnchor) {
    // The left bend's pivot is at (-2.704, 11.853), level with the bend's entry.
    Road road("line,left,line", beatsAtDistances({13, 25}));
    auto& physics = engine::Physics2D::of(road.world);
    auto anchorsNear = [&](Vector2 at) {
        std::vector<DriftPoint*> out;
        for (auto* c : physics.overlapCircleAll(at, 3.2f))
            if (auto* d = c->gameObject().getComponent<DriftPoint>()) out.push_back(d);
        return out;
    };
    auto found = anchorsNear({0, 11.853f - 1.5f});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0]->direction == (Vector2{-1, 0}));
    // No body of its own: its reach stands on the ground's shared body and the spring ties the
    // car to the point where it stands.
    EXPECT_EQ(found[0]->gameObject().getComponent<engine::Rigidbody2D>(), nullptr);
    auto* reach = found[0]->gameObject().getComponent<engine::Collider2D>();
    ASSERT_NE(reach, nullptr);
    ASSERT_NE(reach->slot(), nullptr);
    EXPECT_TRUE(reach->slot()->sharedGround);
    EXPECT_TRUE(anchorsNear({0, 11.853f - 2.6f}).empty()) << "out of the search's reach";
}
