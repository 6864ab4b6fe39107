// The spring joint: a soft tie at a chosen distance that swings a driven body around an anchor.
#include <cmath>

#include "PhysicsFixture.h"

using namespace physics_test;

namespace {
// Sets the velocity along the circle around the anchor every step, as the drift swing does.
struct Swing : Behaviour {
    Ref<Transform> anchor;
    float speed = 7;
    void onFixedUpdate() override {
        Vector3 a = anchor->position(), p = transform().position();
        Vector2 r(a.x - p.x, a.y - p.y);
        Vector2 t = Vector2(-r.y, r.x).normalized();
        gameObject().getComponent<Rigidbody2D>()->setVelocity(t * (speed * r.magnitude() / 2.75f * 1.1f));
    }
};
}  // namespace

class SpringTest : public PhysicsTest {
protected:
    void SetUp() override {
        GameObject& a = object("anchor", {0, 0});
        a.addComponent<Rigidbody2D>().setBodyType(BodyType2D::Static);
        a.addComponent<CircleCollider2D>().setRadius(0.2f);
        anchor = &a;
        GameObject& c = car({2.7f, 0}, {0, 0});
        carObj = &c;
        spring = &c.addComponent<SpringJoint2D>();
        spring->setFrequency(4);
        spring->setDampingRatio(0.7f);
        spring->enabled = false;
    }
    float radius() const {
        Vector3 p = carObj->transform().position();
        return std::sqrt(p.x * p.x + p.y * p.y);
    }
    void tie(float d) {
        spring->setConnectedBody(anchor->getComponent<Rigidbody2D>());
        spring->setAutoConfigureDistance(false);
        spring->setDistance(d);
        spring->enabled = true;
    }
    GameObject* anchor = nullptr;
    GameObject* carObj = nullptr;
    SpringJoint2D* spring = nullptr;
};

TEST_F(SpringTest, HoldsTheRadiusWhileTheCarSwingsAroundTheAnchor) {
    tie(2.7f);
    auto& swing = carObj->addComponent<Swing>();
    swing.anchor = &anchor->transform();
    float turned = 0, lastAngle = 0, worst = 0;
    for (int i = 0; i < 100; ++i) {  // 2 s at 0.4 x 7 = 2.8 rad/s: nearly a full turn
        frames(1);
        Vector3 p = carObj->transform().position();
        float angle = std::atan2(p.y, p.x);
        float d = angle - lastAngle;
        if (d > kPi) d -= 2 * kPi;
        if (d < -kPi) d += 2 * kPi;
        turned += d;
        lastAngle = angle;
        worst = std::max(worst, std::fabs(radius() - 2.7f));
    }
    EXPECT_TRUE(spring->isActive());
    EXPECT_LT(worst, 0.1f);
    EXPECT_NEAR(turned, -2.8f * 2, 0.3f);  // clockwise at 0.4 x speed radians per second
    EXPECT_TRUE(log(*carObj).collisions.empty());                // the tie keeps it off the anchor
}

TEST_F(SpringTest, ReleasedCarFliesOnAlongItsVelocity) {
    tie(2.7f);
    frames(1);
    spring->setAutoConfigureDistance(true);
    spring->enabled = false;
    carObj->getComponent<Rigidbody2D>()->setVelocity({0, 7});
    frames(50);
    EXPECT_FALSE(spring->isActive());
    EXPECT_NEAR(carObj->transform().position().x, 2.7f, 1e-3f);
    EXPECT_NEAR(carObj->transform().position().y, 7, 1e-2f);
}

TEST_F(SpringTest, IsSoftAtAFrequencyAndRigidAtZero) {
    // Tied at 2.0 while 2.7 away: a spring closes the gap over time, it does not snap.
    spring->setFrequency(1);
    tie(2.0f);
    frames(1);
    EXPECT_GT(radius(), 2.6f);
    frames(25);
    EXPECT_LT(radius(), 2.3f);
    EXPECT_NEAR(spring->distance(), 2.0f, 1e-6f);

    // A zero frequency is a rod: a car driven outwards stays at its length.
    spring->setFrequency(0);
    spring->setDistance(2.0f);
    carObj->getComponent<Rigidbody2D>()->setVelocity({0, 0});
    frames(5);
    carObj->getComponent<Rigidbody2D>()->setVelocity({5, 0});
    frames(10);
    EXPECT_NEAR(radius(), 2.0f, 0.02f);
}

TEST_F(SpringTest, AutomaticDistanceTakesTheCurrentGapAndADestroyedAnchorUnties) {
    spring->setConnectedBody(anchor->getComponent<Rigidbody2D>());
    spring->setAutoConfigureDistance(true);
    spring->enabled = true;
    frames(1);
    EXPECT_NEAR(spring->distance(), 2.7f, 1e-4f);
    EXPECT_NEAR(spring->currentLength(), 2.7f, 1e-3f);
    world.destroyImmediate(*anchor);
    EXPECT_FALSE(spring->isActive());
    EXPECT_EQ(spring->connectedBody(), nullptr);
    carObj->getComponent<Rigidbody2D>()->setVelocity({1, 0});
    frames(10);  // now tied to nothing: no spring is rebuilt against a dead body
    EXPECT_NEAR(radius(), 2.9f, 1e-3f);
}

namespace {
// The car's path over a swing and a release, tied to an anchor with or without a static body of
// its own (one without shares the ground's body and the spring ties to the point it stands on).
std::vector<Vector3> swingPath(bool anchorHasBody) {
    World w;
    GameObject& a = w.createObject("anchor");
    a.transform().setPosition(Vector3(37.25f, -12.5f, 0));
    if (anchorHasBody) a.addComponent<Rigidbody2D>().setBodyType(BodyType2D::Static);
    auto& reach = a.addComponent<CircleCollider2D>();
    reach.setRadius(0.3f);
    reach.setTrigger(true);
    GameObject& c = w.createObject("car");
    c.transform().setPosition(Vector3(39.95f, -12.5f, 0));
    auto& rb = c.addComponent<Rigidbody2D>();
    rb.setVelocity({0, -7});
    c.addComponent<BoxCollider2D>().setSize({0.9f, 1.8f});
    auto& spring = c.addComponent<SpringJoint2D>();
    spring.setFrequency(4);
    spring.setDampingRatio(0.7f);
    spring.setConnectedObject(&a);
    spring.setAutoConfigureDistance(false);
    spring.setDistance(2.6f);
    auto& swing = c.addComponent<Swing>();
    swing.anchor = &a.transform();
    std::vector<Vector3> path;
    for (int i = 0; i < 160; ++i) {
        if (i == 100) {
            swing.enabled = false;
            spring.enabled = false;
        }
        w.step(0.02f);
        path.push_back(c.transform().position());
    }
    return path;
}
}  // namespace

TEST(SpringToGroundTest, AnAnchorWithoutABodySwingsTheCarExactlyAsAStaticBodyDoes) {
    std::vector<Vector3> own = swingPath(true), shared = swingPath(false);
    ASSERT_EQ(own.size(), shared.size());
    for (size_t i = 0; i < own.size(); ++i) {
        ASSERT_EQ(own[i].x, shared[i].x) << "frame " << i;
        ASSERT_EQ(own[i].y, shared[i].y) << "frame " << i;
    }
    // It did swing: held near its radius, then flew off along its last velocity.
    EXPECT_NEAR(std::hypot(own[90].x - 37.25f, own[90].y + 12.5f), 2.6f, 0.15f);
    EXPECT_GT(std::hypot(own.back().x - 37.25f, own.back().y + 12.5f), 5.0f);
}

class SpringToGroundFixture : public SpringTest {
protected:
    void SetUp() override {
        SpringTest::SetUp();
        world.destroyImmediate(*anchor);
        GameObject& a = object("ground anchor", {0, 0});
        a.addComponent<CircleCollider2D>().setRadius(0.2f);
        anchor = &a;
    }
    void tieToObject(float d) {
        spring->setConnectedObject(anchor);
        spring->setAutoConfigureDistance(false);
        spring->setDistance(d);
        spring->enabled = true;
    }
};

TEST_F(SpringToGroundFixture, TiesToThePointAndTheCarStillMeetsTheGroundAroundIt) {
    // A wall across the swing, on the same stretch of ground as the anchor: tied, the car still
    // hits it (a spring tied to the ground's shared body would keep the car off all of it).
    wall("wall", {0.5f, -2}, {4, -2});
    tieToObject(2.7f);
    EXPECT_EQ(spring->connectedObject(), anchor);
    EXPECT_EQ(spring->connectedBody(), nullptr);
    auto& swing = carObj->addComponent<Swing>();
    swing.anchor = &anchor->transform();
    frames(1);
    EXPECT_TRUE(spring->isActive());
    EXPECT_NEAR(spring->currentLength(), 2.7f, 0.05f);
    frames(40);
    EXPECT_EQ(log(*carObj).collisions, std::vector<std::string>{"wall"});
}

TEST_F(SpringToGroundFixture, FollowsAMovedObjectHoldsNothingWhileInactiveAndUntiesWhenItIsGone) {
    tieToObject(2.7f);
    frames(1);
    // Moved: the spring pulls towards where it stands now.
    anchor->transform().setPosition(Vector3(0, 3, 0));
    frames(1);
    Vector3 p = carObj->transform().position();
    EXPECT_NEAR(spring->currentLength(), std::hypot(p.x, p.y - 3.0f), 1e-3f);

    // Inactive: no pull, the car flies straight on.
    anchor->setActive(false);
    carObj->getComponent<Rigidbody2D>()->setVelocity({0, -7});
    frames(1);
    EXPECT_FALSE(spring->isActive());
    float x = carObj->transform().position().x;
    frames(10);
    EXPECT_NEAR(carObj->transform().position().x, x, 1e-4f);

    // Active again: tied again; destroyed: untied for good.
    anchor->setActive(true);
    frames(1);
    EXPECT_TRUE(spring->isActive());
    world.destroyImmediate(*anchor);
    frames(1);
    EXPECT_FALSE(spring->isActive());
    EXPECT_EQ(spring->connectedObject(), nullptr);
}
