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
