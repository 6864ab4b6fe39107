// Rigid bodies: motion without gravity or drag, sync with the transforms, the fixed step.
#include "PhysicsFixture.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"

using namespace physics_test;

// Bodies and transforms mirror each other: a physics step writes a body's motion to its transform,
// and setting a transform moves the body and its shapes. The tests set velocities or move objects,
// run frames of 0.02 s through the fixture, and read back positions. Small overlap circles probe
// where a shape really is in the physics world, apart from what the transform says.
TEST_F(PhysicsTest, BodiesWriteTheirMotionBackToTheTransformKeepingZ) {
    GameObject& o = object("body", {1, 2});
    o.transform().setPosition(Vector3(1, 2, -1));
    auto& rb = o.addComponent<Rigidbody2D>();
    o.addComponent<BoxCollider2D>();
    rb.setVelocity({3, -1});
    rb.setAngularVelocity(90);
    frames(50);  // 1 s
    Vector3 p = o.transform().position();
    // One second at (3,-1) takes the body from (1,2) to (4,1). The z of -1 plays no part in 2D
    // physics and has to come back exactly.
    EXPECT_NEAR(p.x, 4, 1e-4f);
    EXPECT_NEAR(p.y, 1, 1e-4f);
    EXPECT_EQ(p.z, -1);
    EXPECT_NEAR(o.transform().rotation(), 90, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 3, 1e-6f);  // no drag, no gravity
    EXPECT_NEAR(rb.angularVelocity(), 90, 1e-3f);

    // Kinematic bodies move by their velocity too; fixed rotation holds the angle.
    rb.setKinematic(true);
    EXPECT_TRUE(rb.isKinematic());
    rb.setFixedRotation(true);
    rb.setAngularVelocity(45);
    rb.setVelocity({0, 2});
    frames(25);
    // Half a second at 2 units a second lifts y from 1 to 2. The angular velocity of 45 has no
    // effect, since the rotation is fixed at 90.
    EXPECT_NEAR(o.transform().position().y, 2, 1e-4f);
    EXPECT_NEAR(o.transform().rotation(), 90, 1e-3f);
}

TEST_F(PhysicsTest, MovingATransformMovesItsBodyAndTheBodiesOfItsDescendants) {
    GameObject& root = object("root", {0, 0});
    GameObject& c = object("car", {1, 0}, &root.transform());
    auto& rb = c.addComponent<Rigidbody2D>();
    c.addComponent<BoxCollider2D>();
    GameObject& w = object("wall", {0, 5}, &root.transform());
    w.addComponent<EdgeCollider2D>().setPoints({{-1, 0}, {1, 0}});
    frames(1);

    // Written directly to the child, whose body follows without a step.
    c.transform().setPosition(Vector3(-3, 7, 0));
    EXPECT_NEAR(rb.position().x, -3, 1e-5f);  // at once, before any step
    EXPECT_NEAR(rb.position().y, 7, 1e-5f);

    root.transform().setPosition(Vector3(10, 0, 0));
    root.transform().setRotation(90);  // the wall turns to run along y at x = 10 - 5
    // The wall's local (0,5) turns to (-5,0) and lands at (5,0), so its edge runs from (5,-1) to
    // (5,1) and the probe at y 0.9 touches it. The next probe, at (10,5), is where the wall would
    // be if only the move and not the turn had reached it.
    EXPECT_EQ(names(physics().overlapCircleAll({5, 0.9f}, 0.05f)), std::vector<std::string>{"wall"});
    EXPECT_EQ(names(physics().overlapCircleAll({10, 5}, 0.5f)), std::vector<std::string>{});
    frames(1);
    Vector3 p = c.transform().position();
    EXPECT_NEAR(rb.position().x, p.x, 1e-4f);
    EXPECT_NEAR(rb.position().y, p.y, 1e-4f);
    EXPECT_NEAR(rb.rotation(), 90, 1e-3f);
}

TEST_F(PhysicsTest, ScaleReachesTheShapesAndARemovedBodyLeavesItsCollidersOnTheGround) {
    GameObject& o = object("o", {0, 0});
    auto& rb = o.addComponent<Rigidbody2D>();
    auto& box = o.addComponent<BoxCollider2D>();
    box.setOffset({1, 0});
    EXPECT_EQ(box.attachedRigidbody(), &rb);
    // The offset puts the box's right side at 1.5, so the probe at 1.4 hits it. After scaling, its
    // left side is at 1, and the probe at 0.9 with radius 0.05 falls just short.
    EXPECT_EQ(names(physics().overlapCircleAll({1.4f, 0}, 0.05f)), std::vector<std::string>{"o"});
    o.transform().setLocalScale(Vector3(2, 1, 1));  // offset and size scale: x from 1 to 3
    EXPECT_EQ(names(physics().overlapCircleAll({2.9f, 0}, 0.05f)), std::vector<std::string>{"o"});
    EXPECT_EQ(names(physics().overlapCircleAll({0.9f, 0}, 0.05f)), std::vector<std::string>{});
    rb.setVelocity({5, 0});
    // Only the body is destroyed. The collider reports no body afterwards but keeps its shape, so
    // queries still find the object.
    world.destroyImmediate(rb);
    frames(10);
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    EXPECT_EQ(names(physics().overlapCircleAll({2.9f, 0}, 0.05f)), std::vector<std::string>{"o"});

    // A body added later takes the collider over, and the game's moves still reach it.
    auto& again = o.addComponent<Rigidbody2D>();
    frames(1);
    // The collider is attached to the new body without being added again, so it must not hold on
    // to the one that was destroyed.
    EXPECT_EQ(box.attachedRigidbody(), &again);
    o.transform().setPosition(Vector3(0, 5, 0));
    frames(1);
    EXPECT_NEAR(again.position().y, 5, 1e-5f);
    EXPECT_EQ(names(physics().overlapCircleAll({2.9f, 5}, 0.05f)), std::vector<std::string>{"o"});
}

TEST_F(PhysicsTest, StepsFollowGameTimeAndNoneRunAtTimeScaleZero) {
    GameObject& o = object("o", {0, 0});
    o.addComponent<Rigidbody2D>().setVelocity({1, 0});
    o.addComponent<BoxCollider2D>();
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    // Sixty frames of 1/60 s make one second, which is 50 fixed steps of 0.02 s. The step count
    // follows game time, not the number of frames.
    EXPECT_EQ(physics().stepCount(), 50);
    Time::setTimeScale(0);
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    EXPECT_EQ(physics().stepCount(), 50);
    EXPECT_NEAR(o.transform().position().x, 1, 1e-4f);
    Time::setTimeScale(1);
    Time::setFixedDeltaTime(1.0f / 120);
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    // One more second at 1/120 s per step adds 120 to the earlier 50. The body covers the same
    // distance per second at either step length.
    EXPECT_EQ(physics().stepCount(), 170);
    EXPECT_NEAR(o.transform().position().x, 2, 1e-3f);
}

TEST_F(PhysicsTest, BadShapesAndValuesAreRefusedWithAWarning) {
    LogCapture capture;
    GameObject& o = object("flat", {0, 0});
    auto& box = o.addComponent<BoxCollider2D>();
    // A height of zero leaves no area, so the box gets no fixtures; the refusal is logged and the
    // object goes on without that shape.
    box.setSize({2, 0});
    o.addComponent<EdgeCollider2D>().setPoints({{0, 0}, {NAN, 1}});
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.setVelocity({INFINITY, 0});
    frames(1);
    EXPECT_FALSE(box.hasFixtures());
    EXPECT_TRUE(capture.contains("BoxCollider2D on 'flat' is too small for a solid shape (sides under 0.010000); it has no shape there"));
    EXPECT_TRUE(capture.contains("EdgeCollider2D on 'flat' has a point that is not a finite number; it has no shape there"));
    EXPECT_TRUE(capture.contains("Rigidbody2D on 'flat': velocity is not a finite number; kept as it was"));
    // The infinite velocity was turned down, so the value from before the call, zero, still
    // stands.
    EXPECT_EQ(rb.velocity().x, 0);
}

TEST_F(PhysicsTest, TemplateChildCollidersRideTheirParentsBodyAndFollowTheirOwnMoves) {
    Template carTemplate = [](GameObject& root) {
        root.addComponent<Rigidbody2D>().setVelocity({0, 2});
        GameObject& nose = World::current().createObject("nose", &root.transform());
        nose.transform().setLocalPosition(Vector3(0, 1, 0));
        nose.addComponent<CircleCollider2D>().setRadius(0.25f);
    };
    // The velocity is in world space, so the turn by 90 does not bend it: after one second the car
    // is at (5,2). The turn does move the nose, from 1 unit above the centre to 1 unit left of it,
    // at (4,2).
    GameObject& c = world.instantiate(carTemplate, Vector3(5, 0, 0), 90);
    ASSERT_EQ(c.transform().childCount(), 1);
    GameObject& nose = c.transform().child(0)->gameObject();
    auto* circle = nose.getComponent<CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->attachedRigidbody(), c.getComponent<Rigidbody2D>());
    frames(50);  // 2 units up; the nose sits 1 unit to the left of the centre (turned 90)
    EXPECT_EQ(names(physics().overlapCircleAll({4, 2}, 0.1f)), std::vector<std::string>{"nose"});
    // The nose has a collider but no body of its own, so the car's is the only one.
    EXPECT_EQ(physics().bodyCount(), 1);
    // Moving the child on its body rebuilds only its shape, on the same body.
    nose.transform().setLocalPosition(Vector3(0, -1, 0));
    // Local (0,-1) turned by 90 is (1,0), so the nose is now on the right at (6,2), and its old
    // place is empty with no frame run in between.
    EXPECT_EQ(names(physics().overlapCircleAll({6, 2}, 0.1f)), std::vector<std::string>{"nose"});
    EXPECT_TRUE(physics().overlapCircleAll({4, 2}, 0.1f).empty());

    // Taken off the car it stays where it is, on ground of its own; put back, it rides again.
    nose.transform().setParent(nullptr);
    frames(10);
    EXPECT_EQ(circle->attachedRigidbody(), nullptr);
    EXPECT_EQ(names(physics().overlapCircleAll({6, 2}, 0.1f)), std::vector<std::string>{"nose"});
    nose.transform().setParent(&c.transform());
    frames(10);
    EXPECT_EQ(circle->attachedRigidbody(), c.getComponent<Rigidbody2D>());
    Vector3 at = nose.transform().position();
    EXPECT_EQ(names(physics().overlapCircleAll({at.x, at.y}, 0.1f)), std::vector<std::string>{"nose"});
    EXPECT_NEAR(at.y, 2.4f, 1e-3f);  // 10 frames at 2 units a second since it was put back
}
