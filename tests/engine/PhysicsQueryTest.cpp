// The circle cast: which colliders it reports and in which order.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/Log.h"

using namespace physics_test;

// No step runs here, so the colliders are queried where they were placed, and the mover's velocity
// changes nothing. The exact vectors check order and duplicates as well as membership.
TEST_F(PhysicsTest, OverlapCircleReportsEveryTouchingColliderOnceInCreationOrder) {
    // Made in an order unrelated to place or kind.
    object("farBox", {2.5f, 0}).addComponent<BoxCollider2D>();            // edge at 2.0: inside
    object("outside", {0, 4.0f}).addComponent<CircleCollider2D>();       // 3.5 away: outside
    GameObject& chain = object("chain", {0, 0});
    // Both segments end at (0, 1), one unit from the centre, so the chain is hit twice but may
    // appear only once in the result.
    chain.addComponent<ChainCollider2D>().setPoints({{-5, 1}, {0, 1}, {5, 1}});  // two segments inside
    GameObject& anchor = object("anchor", {-2.5f, 0});
    anchor.addComponent<Rigidbody2D>().setBodyType(BodyType2D::Static);
    auto& anchorCircle = anchor.addComponent<CircleCollider2D>();
    anchorCircle.setRadius(0.6f);                                         // reaches 1.9: inside
    // A trigger on a static body still counts for the query.
    anchorCircle.setTrigger(true);
    auto& off = object("disabled", {0, 0}).addComponent<BoxCollider2D>();
    // It lies on the circle's centre, so only being disabled can keep it out.
    off.enabled = false;
    GameObject& hiddenParent = object("hiddenParent", {0, 0});
    object("hidden", {0, 0}, &hiddenParent.transform()).addComponent<BoxCollider2D>();
    // Switched off after the child was made: the child's own collider stays enabled, and only the
    // inactive parent hides it.
    hiddenParent.setActive(false);
    auto& masked = object("masked", {0, -1}).addComponent<BoxCollider2D>();
    masked.setCategoryBits(0x0004);
    GameObject& mover = object("mover", {0, -1.5f});
    mover.addComponent<Rigidbody2D>().setVelocity({1, 0});
    mover.addComponent<BoxCollider2D>();
    // A scaled box: size 1 at scale 3 reaches 1.5 from its centre at 3.4, so 1.9 away.
    GameObject& scaled = object("scaled", {0, -3.4f});
    scaled.transform().setLocalScale(Vector3(3, 3, 1));
    scaled.addComponent<BoxCollider2D>();

    // The complement is an int, so the cast brings it back to 16 bits, 0xFFFB: every category
    // except the one given to "masked".
    auto found = physics().overlapCircleAll({0, 0}, 2.05f, static_cast<uint16_t>(~0x0004));
    EXPECT_EQ(names(found), (std::vector<std::string>{"farBox", "chain", "anchor", "mover", "scaled"}));
    EXPECT_EQ(names(physics().overlapCircleAll({0, 0}, 2.05f)),
              (std::vector<std::string>{"farBox", "chain", "anchor", "masked", "mover", "scaled"}));
    // Just short of the box's edge (plus Box2D's 0.01 skin on polygons), and just past it.
    EXPECT_EQ(names(physics().overlapCircleAll({2.5f, -1.3f}, 0.78f)), std::vector<std::string>{});
    // The box's lower edge is at y -0.5, a gap of 0.8 from the centre at -1.3. A radius of 0.78
    // plus the skin gives 0.79 and misses, while 0.82 reaches.
    EXPECT_EQ(names(physics().overlapCircleAll({2.5f, -1.3f}, 0.82f)), std::vector<std::string>{"farBox"});
}

TEST_F(PhysicsTest, OverlapCircleSeesTransformMovesAndNewCollidersWithoutAStep) {
    GameObject& a = object("a", {10, 0});
    a.addComponent<BoxCollider2D>();
    // This first query sees the box at x 10, so the next one has to notice the move to 0.5 and the
    // circle added since, with no step between.
    EXPECT_TRUE(physics().overlapCircleAll({0, 0}, 1).empty());
    a.transform().setPosition(Vector3(0.5f, 0, 0));
    GameObject& b = object("b", {-0.5f, 0});
    b.addComponent<CircleCollider2D>();
    EXPECT_EQ(names(physics().overlapCircleAll({0, 0}, 1)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(physics().stepCount(), 0);
    // The reference to the destroyed object must not be used after this; the query below has to
    // drop it without a step too.
    world.destroyImmediate(a);
    EXPECT_EQ(names(physics().overlapCircleAll({0, 0}, 1)), std::vector<std::string>{"b"});
}

TEST_F(PhysicsTest, OverlapCircleRejectsABadCircle) {
    // The box covers the centre of the negative circle, so an empty answer there comes from the
    // refusal and not from an empty world. Each refused query logs one line.
    object("a", {0, 0}).addComponent<BoxCollider2D>();
    LogCapture capture;
    EXPECT_TRUE(physics().overlapCircleAll({0, 0}, -1).empty());
    EXPECT_TRUE(physics().overlapCircleAll({NAN, 0}, 1).empty());
    EXPECT_EQ(capture.lines().size(), 2u);
}
