// The road's pieces by where they lie: what is near a point is found without walking the road,
// the same pieces a walk would find, and a piece laid later is found too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "track/Curve.h"
#include "track/RoadPieceIndex.h"
#include "track/Way.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

TEST(RoadPieceIndex, FindsThePiecesNearAPointAsAWalkOfTheRoadWould) {
    engine::World world;
    GameObject& road = world.createObject("road");
    auto lay = [&](const std::string& name, Vector2 at, bool straight) {
        GameObject& o = world.createObject(name, &road.transform());
        o.transform().setPosition(Vector3(at.x, at.y, 0));
        if (straight)
            o.addComponent<Way>();
        else
            o.addComponent<Curve>();
    };
    // A long road up the y axis with a bend every tenth piece, a marker that is no piece, and
    // pieces on both sides of the grid's squares' edges and below zero.
    for (int i = -20; i < 400; ++i) lay("p" + std::to_string(i), {i % 10 == 0 ? 3.0f : 0.0f, 6.0f * static_cast<float>(i)}, i % 10 != 0);
    world.createObject("marker", &road.transform()).transform().setPosition(Vector3(0, 12, 0));

    RoadPieceIndex index;
    auto near = [&](Vector2 at, float radius) {
        std::vector<std::string> found;
        index.forEachNear(road.transform(), at, radius, [&](const engine::Transform& t, bool straight) {
            if ((t.position().xy() - at).magnitude() < radius)
                found.push_back(t.gameObject().name() + (straight ? "" : " bend"));
        });
        std::sort(found.begin(), found.end());
        return found;
    };
    auto walked = [&](Vector2 at, float radius) {
        std::vector<std::string> found;
        for (engine::Transform* t : road.transform().children()) {
            const bool straight = t->gameObject().getComponent<Way>() != nullptr;
            if (!straight && !t->gameObject().getComponent<Curve>()) continue;
            if ((t->position().xy() - at).magnitude() < radius)
                found.push_back(t->gameObject().name() + (straight ? "" : " bend"));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    for (Vector2 at : {Vector2{0, 0}, Vector2{1, 15.9f}, Vector2{0, 16.1f}, Vector2{-5, -60}, Vector2{2, 1200}, Vector2{0, 2390},
                       Vector2{40, 40}}) {
        EXPECT_EQ(near(at, 9), walked(at, 9)) << at.x << ", " << at.y;
        EXPECT_EQ(near(at, 3.5f), walked(at, 3.5f)) << at.x << ", " << at.y;
    }
    EXPECT_EQ(near({0, 12}, 1), std::vector<std::string>{"p2"});  // the marker is no piece
    EXPECT_EQ(near({3, 0}, 1), std::vector<std::string>{"p0 bend"});
    EXPECT_TRUE(near({40, 40}, 9).empty());

    // A piece laid after the index was made is found.
    lay("late", {40, 40}, true);
    EXPECT_EQ(near({40, 40}, 9), std::vector<std::string>{"late"});
}

}  // namespace
