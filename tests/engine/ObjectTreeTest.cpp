// Transforms (world and local values, reparenting, sibling order), component lookup, weak
// references and notifications.
#include <gtest/gtest.h>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;

namespace {

// The tests build small object trees in a local World and check where things end up: world and
// local values after moves and reparenting, which component a search returns, and what weak refs,
// actions and pointer input report after a change. Tagged carries an id so that a search result
// shows which object it came from. Most changes are visible at once; where something waits for a
// frame, such as a plain destroy or queued pointer input, the test calls world.step itself.
struct Tagged : Behaviour {
    int id = 0;
    explicit Tagged(int i = 0) : id(i) {}
};
// Derives from Component directly, so the searches are also tried on a type that is not a
// Behaviour.
struct Other : Component {};

// Compares within an absolute 1e-4 on each axis, enough to absorb the rounding of rotations. The
// checks do not stop the test, so one call can report several wrong axes.
void expectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(Transform, WorldValuesComposeThroughParentsBothWays) {
    World world;
    auto& root = world.createObject("root");
    root.transform().setLocalPosition({10, 0, 0});
    root.transform().setLocalRotation(90);
    root.transform().setLocalScale({2, 2, 1});
    auto& kid = world.createObject("kid", &root.transform());
    kid.transform().setLocalPosition({1, 0, 0});

    // Rotated 90° and scaled 2: local +x of the parent points to world +y.
    expectNear(kid.transform().position(), {10, 2, 0});
    EXPECT_NEAR(kid.transform().rotation(), 90, 1e-4f);
    expectNear(kid.transform().up(), {-1, 0, 0});
    expectNear(kid.transform().lossyScale(), {2, 2, 1});

    // Going back to local values undoes the parent: (10,4) less (10,0) is (0,4), turned back by
    // 90° it is (4,0), and divided by scale 2 it is (2,0). The z of 3 passes through unchanged.
    kid.transform().setPosition({10, 4, 3});
    expectNear(kid.transform().localPosition(), {2, 0, 3});
    kid.transform().setRotation(45);
    // The world angle 45 less the parent's 90 gives -45, which wraps to 315.
    EXPECT_NEAR(kid.transform().localRotation(), 315, 1e-4f);  // read back in [0, 360)
    expectNear(root.transform().InverseTransformPoint(root.transform().TransformPoint({3, -1, 0})), {3, -1, 0});

    // Moving the parent moves the child and tells whoever mirrors it.
    int changes = 0;
    // The earlier moves already set the flag, so it is cleared to show that the parent's move
    // alone sets it again.
    kid.transform().setHasChanged(false);
    kid.transform().setChangeHook([&](Transform&) { ++changes; });
    root.transform().setPosition({0, 0, 0});
    EXPECT_TRUE(kid.transform().hasChanged());
    EXPECT_EQ(changes, 1);
    expectNear(kid.transform().position(), {0, 4, 3});
}

TEST(Transform, ReparentingKeepsWorldPoseOrLocalValuesAndRefusesCycles) {
    World world;
    auto& a = world.createObject("a");
    a.transform().setPosition({5, 5, 0});
    auto& b = world.createObject("b");
    b.transform().setPosition({1, 2, 0});

    // By default the world pose is kept, so the local position becomes (1,2) less (5,5), which is
    // (-4,-3). The object also leaves the scene's list of roots.
    b.transform().setParent(&a.transform());
    expectNear(b.transform().position(), {1, 2, 0});
    expectNear(b.transform().localPosition(), {-4, -3, 0});
    EXPECT_EQ(a.transform().childCount(), 1);
    EXPECT_EQ(world.activeScene().rootCount(), 1);

    // Passing false keeps the local values instead, so (-4,-3) is now read as a world position and
    // the object jumps.
    b.transform().setParent(nullptr, false);
    expectNear(b.transform().position(), {-4, -3, 0});
    EXPECT_EQ(world.activeScene().rootCount(), 2);

    b.transform().setParent(&a.transform());
    LogCapture cap;
    // "b" is under "a" at this point, so this would close a loop. The call logs a message and
    // leaves "a" a root.
    a.transform().setParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(cap.contains("Cannot parent 'a' under 'b': it is that object's ancestor"));
}

TEST(Transform, SiblingOrderAndChildAccess) {
    World world;
    auto& p = world.createObject("p");
    for (const char* n : {"x", "y", "z"}) world.createObject(n, &p.transform());
    auto names = [&] {
        std::string s;
        for (int i = 0; i < p.transform().childCount(); ++i) s += p.transform().child(i)->gameObject().name();
        return s;
    };
    EXPECT_EQ(names(), "xyz");
    p.transform().child(0)->setAsLastSibling();
    EXPECT_EQ(names(), "yzx");
    // After the previous move "x" sits at index 2; putting it at 0 shifts the others up by one and
    // restores the first order.
    p.transform().child(2)->setSiblingIndex(0);
    EXPECT_EQ(names(), "xyz");
    EXPECT_EQ(p.transform().child(1)->siblingIndex(), 1);
    // An index outside the range, negative ones included, gives null rather than an error.
    EXPECT_EQ(p.transform().child(3), nullptr);
    EXPECT_EQ(p.transform().child(-1), nullptr);
    EXPECT_EQ(p.transform().find("z"), p.transform().child(2));
}

TEST(Components, FoundOnSelfChildrenInSiblingOrderAndParents) {
    World world;
    auto& root = world.createObject("root");
    auto& c1 = world.createObject("c1", &root.transform());
    auto& c2 = world.createObject("c2", &root.transform());
    auto& g = world.createObject("g", &c1.transform());
    g.addComponent<Tagged>(3);
    c2.addComponent<Tagged>(2);
    auto& hidden = world.createObject("hidden", &root.transform());
    hidden.addComponent<Tagged>(9);
    hidden.setActive(false);
    c1.addComponent<Other>();

    // Looks at the object itself only; the three tagged objects are all below it.
    EXPECT_EQ(root.getComponent<Tagged>(), nullptr);
    ASSERT_NE(root.getComponentInChildren<Tagged>(), nullptr);
    EXPECT_EQ(root.getComponentInChildren<Tagged>()->id, 3);  // depth first: c1's subtree before c2
    std::vector<int> ids;
    for (auto* t : root.getComponentsInChildren<Tagged>()) ids.push_back(t->id);
    // The inactive "hidden" is left out unless true is passed, as in the next check.
    EXPECT_EQ(ids, (std::vector<int>{3, 2}));
    EXPECT_EQ(root.getComponentsInChildren<Tagged>(true).size(), 3u);
    EXPECT_NE(g.getComponentInParent<Other>(), nullptr);
    EXPECT_EQ(c2.getComponentInParent<Other>(), nullptr);
    EXPECT_EQ(g.getComponent<Transform>(), &g.transform());
    // The world-wide search follows the order in which the objects were created. "c2" was made
    // before "g", so its id 2 comes first even though "g" received its component earlier, and the
    // depth-first search above gave 3.
    EXPECT_EQ(world.findObjectOfType<Tagged>()->id, 2);  // creation order: c2's was added first
    EXPECT_EQ(world.findObjectsOfType<Tagged>().size(), 2u);
    EXPECT_EQ(world.findObjectsOfType<Tagged>(true).size(), 3u);
}

TEST(Refs, ReadNoneOnceTheTargetIsDestroyed) {
    World world;
    auto& o = world.createObject("o");
    auto& t = o.addComponent<Tagged>(1);
    auto& kid = world.createObject("kid", &o.transform());
    Ref<GameObject> ro(o), rk(kid);
    Ref<Tagged> rt(t);
    Ref<Behaviour> rb = rt;  // converts to a base
    Ref<Transform> rtr(kid.transform());
    EXPECT_TRUE(rt && rb && rtr);
    EXPECT_EQ(rb.get(), &t);
    EXPECT_TRUE(rt == Ref<Tagged>(&t));

    world.destroy(t);
    EXPECT_TRUE(rt);  // at the end of the frame, like objects
    // The end of this step removes the component, and refs of its own type and of the base type
    // both turn empty. The object that held it stays.
    world.step(0.016f);
    EXPECT_FALSE(rt);
    EXPECT_FALSE(rb);
    EXPECT_TRUE(ro);
    EXPECT_EQ(o.getComponent<Tagged>(), nullptr);

    // Takes effect without a step and takes the child along, so refs to the child and to its
    // transform are empty too.
    world.destroyImmediate(o);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rk);
    EXPECT_FALSE(rtr);
    EXPECT_TRUE(rk == nullptr);
    // A ref made from a destroyed target is none from the start.
    Ref<GameObject> late(&kid);
    EXPECT_FALSE(late);
}

TEST(Action, RunsInOrderAndToleratesChangesWhileRunning) {
    World world;
    Action<int> act;
    std::vector<std::string> log;
    ActionId second = 0;
    act += [&](int v) { log.push_back(std::string("a") + std::to_string(v)); };
    // The += runs first and returns the id that is kept for removal. The handler adds another one
    // while the action is running, and that one is not called until the next invoke.
    second = act += [&](int v) {
        log.push_back(std::string("b") + std::to_string(v));
        act += [&](int w) { log.push_back(std::string("late") + std::to_string(w)); };
    };
    auto& owner = world.createObject("owner");
    // Ties the handler to an object, so it drops out when that object is destroyed, with no id to
    // remove.
    act.add(owner, [&](int v) { log.push_back(std::string("owned") + std::to_string(v)); });
    act.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "owned1"}));

    act -= second;
    world.destroyImmediate(owner);
    log.clear();
    act.invoke(2);
    // "b" was removed by id and "owned" went with its owner. What remains is "a" and the one
    // handler "b" added during the first invoke.
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "late2"}));
    act.clear();
    EXPECT_TRUE(act.empty());
}

TEST(Input, PressAndReleaseBetweenFramesBothShowInTheNextFrame) {
    World world;
    world.input().pointerPressed({10, 20});
    world.step(0.016f);
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_EQ(Input::pointerPosition(), Vector2(10, 20));
    world.step(0.016f);
    // Down is true for one frame only, while held lasts until a release.
    EXPECT_FALSE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerHeld());
    world.input().pointerPressed({1, 1});
    world.input().pointerReleased({1, 2});
    world.step(0.016f);
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_FALSE(Input::pointerHeld());
    world.input().pointerPressed({3, 3});
    world.input().pointerReleased({3, 3});
    world.step(0.016f);
    // The pointer was pressed and let go between two steps, yet the frame reports both, so a quick
    // tap is not lost.
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerUp());
}

}  // namespace
