// The pieces with behaviour of their own: the finish line's routing and the tunnel's switch,
// met by a car-sized box in the physics world.
#include <gtest/gtest.h>

#include "RoadFixture.h"
#include "engine/BoxCollider2D.h"
#include "engine/EdgeCollider2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpriteRenderer.h"
#include "track/Roundabout.h"
#include "track/Tunnel.h"

using namespace road_test;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// A box 0.9 x 1.8 at (0, -3) driving up at 7 units per second for a second.
GameObject& driveUpThroughOrigin(engine::World& world, const std::string& tag) {
    GameObject& car = world.createObject("car");
    // Set before the world is stepped, because the pieces decide by this tag whether the car has
    // reached them.
    car.setTag(tag);
    car.transform().setPosition(Vector3(0, -3, -1));
    auto& body = car.addComponent<engine::Rigidbody2D>();
    body.setVelocity({0, 7});
    car.addComponent<engine::BoxCollider2D>().setSize({0.9f, 1.8f});
    // The centre goes from y = -3 to about 4, so the box passes right over a piece at y = 3. A
    // step moves it 0.14 units, little enough not to jump over a trigger one unit deep.
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    return car;
}

}  // namespace

// Adds nothing of its own: it takes over the set-up of RoadTest and gives these tests their own
// suite name.
class TrackPiecesTest : public RoadTest {};

TEST_F(TrackPiecesTest, FinishLineTellsTheRunControllerOrElseEndsTheTutorial) {
    struct Case {
        const char* what;
        std::string carTag;
        bool runController, tutorial;
        int finished, ended;
    };
    // The first row sets both callbacks and expects one call to finishedLevel and none to
    // endTutorial, so the run controller takes precedence. The last row has both as well, but the
    // wrong tag.
    const Case cases[] = {
        {"level scene: only the run controller hears", "Player", true, true, 1, 0},
        {"tutorial scene: the tutorial ends", "Player", false, true, 0, 1},
        {"a scene with neither: nothing to call", "Player", false, false, 0, 0},
        {"anything but the car changes nothing", "Untagged", true, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the world, so they outlive it: the callbacks below hold references to
        // them.
        int finished = 0, ended = 0;
        // The callbacks are set after the world is made. The second row needs the first row's
        // finishedLevel to be gone by then, or it would be called again.
        engine::World world;
        if (c.runController) TrackSeams::get().finishedLevel = [&] { ++finished; };
        if (c.tutorial) TrackSeams::get().endTutorial = [&] { ++ended; };
        world.instantiate(scenes::finishLineTemplate(), Vector3(0, 3, 0), 0);
        driveUpThroughOrigin(world, c.carTag);
        // An exact count, so a crossing that lasts several steps may still report only once.
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST_F(TrackPiecesTest, TunnelSwitchesWallsAndLayersOnlyForTheCar) {
    for (std::string tag : {"Untagged", "Player"}) {
        SCOPED_TRACE(tag);
        // Remains -1 if the layer callback is never called, which is what the untagged box must
        // show.
        int carLayer = -1;
        engine::World world;
        TrackSeams::get().setCarSpriteLayer = [&](GameObject&, int layer) { carLayer = layer; };
        GameObject& bend = world.createObject("bend");
        auto& bendPicture = bend.addComponent<engine::SpriteRenderer>();
        // The two pictures start on different layers, 0 and 5, so a change can be seen. After the
        // car has passed, the bend takes the tunnel's 5 and the car is put one above, on 6.
        bendPicture.sortingOrder = 0;
        GameObject& tunnelObject = world.createObject("tunnel");
        tunnelObject.transform().setPosition(Vector3(0, 3, 0));
        tunnelObject.addComponent<engine::SpriteRenderer>().sortingOrder = 5;
        auto& entry = tunnelObject.addComponent<engine::BoxCollider2D>();
        // As a trigger it reports the car without stopping it. Its 3 by 1 box around (0, 3) is
        // wider than the car, which therefore cannot miss it.
        entry.setTrigger(true);
        entry.setSize({3, 1});
        // Walls well away from the car's path: only their switching matters here.
        auto& head = tunnelObject.addComponent<engine::EdgeCollider2D>();
        head.setPoints({{-10, 0}, {-10, 2}});
        auto& tail = tunnelObject.addComponent<engine::EdgeCollider2D>();
        tail.setPoints({{10, 0}, {10, 2}});
        // The walls start in opposite states, head on and tail off. A car swaps them, and another
        // object must leave both as they are.
        tail.enabled = false;
        auto& tunnel = tunnelObject.addComponent<Tunnel>();
        tunnel.headCollider = {&head};
        tunnel.tailCollider = {&tail};
        tunnel.renderInFirstCurve = &bendPicture;
        EXPECT_EQ(tunnel.GetLayer(), 5);

        driveUpThroughOrigin(world, tag);
        bool car = tag == "Player";
        EXPECT_EQ(carLayer, car ? 6 : -1);
        EXPECT_EQ(bendPicture.sortingOrder, car ? 5 : 0);
        EXPECT_EQ(static_cast<bool>(head.enabled), !car);
        EXPECT_EQ(static_cast<bool>(tail.enabled), car);
        // Tried for both tags, so setting the layer by hand works whether or not the tunnel has
        // switched.
        tunnel.SetLayer(9);
        EXPECT_EQ(tunnel.GetLayer(), 9);
    }
}

TEST_F(TrackPiecesTest, RoundaboutLayersEveryDirectChildPicture) {
    engine::World world;
    GameObject& ways = world.createObject("allWays");
    GameObject& a = world.createObject("a", &ways.transform());
    // a and b hang directly under `ways`, while the next object hangs under a and so lies one
    // level too deep to be changed.
    GameObject& b = world.createObject("b", &ways.transform());
    GameObject& deeper = world.createObject("deeper", &a.transform());
    // A direct child without a SpriteRenderer: the walk over the children has to pass it by and
    // not dereference a null picture.
    world.createObject("noPicture", &ways.transform());
    // The pictures share a starting layer of 1, so a 7 afterwards can only come from the call
    // below.
    for (GameObject* o : {&a, &b, &deeper}) o->addComponent<engine::SpriteRenderer>().sortingOrder = 1;
    GameObject& piece = world.createObject("roundabout");
    auto& round = piece.addComponent<Roundabout>();
    // `ways` is not a child of the roundabout, so the component reaches it through this pointer
    // alone, which has to be set before the call.
    round.allWays = &ways;
    round.SetAllWaysLayer(7);
    EXPECT_EQ(a.getComponent<engine::SpriteRenderer>()->sortingOrder, 7);
    EXPECT_EQ(b.getComponent<engine::SpriteRenderer>()->sortingOrder, 7);
    EXPECT_EQ(deeper.getComponent<engine::SpriteRenderer>()->sortingOrder, 1) << "only direct children";
}
