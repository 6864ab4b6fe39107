// The painter's index of world items by square: over frames of a world whose drawings move, go
// and come, it finds every item a look at all of them would find near a moving view, follows the
// lists' own changes without rebuilding, and rebuilds when it cannot follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/LineRenderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/sdl/WorldItemIndex.h"

using namespace engine;
using engine::sdl::WorldItemIndex;

namespace {

void sized(GameObject& o, Vector2 size) {
    auto& r = o.addComponent<SpriteRenderer>();
    r.drawMode = SpriteDrawMode::Sized;
    r.size = size;
}

// Every world item that reaches into the box, found by looking at each one.
std::vector<uint32_t> reachingByWalk(const DrawList& list, float x0, float y0, float x1, float y1) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < WorldItemIndex::worldItemsOf(list); ++i) {
        const DrawItem& item = list.items[i];
        const float r = 0.5f * std::hypot(item.size.x, item.size.y);
        if (item.position.x + r >= x0 && item.position.x - r <= x1 && item.position.y + r >= y0 && item.position.y - r <= y1)
            out.push_back(i);
    }
    return out;
}

void expectFindsWhatAWalkFinds(const WorldItemIndex& index, const DrawList& list, Vector2 eye, const std::string& when) {
    const float x0 = eye.x - 3, y0 = eye.y - 5, x1 = eye.x + 3, y1 = eye.y + 5;
    std::vector<uint32_t> near;
    index.near(x0, y0, x1, y1, near);
    ASSERT_TRUE(std::is_sorted(near.begin(), near.end())) << when;
    for (uint32_t i : reachingByWalk(list, x0, y0, x1, y1))
        EXPECT_TRUE(std::binary_search(near.begin(), near.end(), i)) << when << ": item " << i << " was missed";
    // It looks at a few squares, not at the whole road.
    EXPECT_LT(near.size(), WorldItemIndex::worldItemsOf(list) / 4) << when;
}

}  // namespace

TEST(WorldItemIndexTest, FindsEveryItemNearTheViewAsTheRoadChanges) {
    World world;
    HeadlessDriver driver(world, 1.0f / 60);
    // A road of pieces every 6 units along x, below and across zero, with a coin on each.
    std::vector<GameObject*> coins;
    for (int i = 0; i < 200; ++i) {
        GameObject& piece = world.createObject("piece");
        piece.transform().setPosition({-300.0f + 6.0f * static_cast<float>(i), 2.0f * std::sin(0.1f * i), 0});
        sized(piece, {3, 6});
        GameObject& coin = world.createObject("coin", &piece.transform());
        coin.transform().setLocalPosition({0, 1, -2});
        sized(coin, {0.8f, 0.8f});
        coins.push_back(&coin);
    }
    // A car that moves every frame, a backdrop too big to file under one square, a line.
    GameObject& car = world.createObject("car");
    sized(car, {0.9f, 1.8f});
    GameObject& backdrop = world.createObject("backdrop");
    sized(backdrop, {400, 400});
    world.createObject("tether").addComponent<LineRenderer>().setPositions({{-5, 0, 0}, {5, 0, 0}});

    WorldItemIndex index;
    auto frame = [&](Vector2 carAt, const std::string& when) {
        car.transform().setPosition({carAt.x, carAt.y, -1});
        driver.runFrame();
        const DrawList& list = headless::renderer(world)->last();
        index.follow(list);
        expectFindsWhatAWalkFinds(index, list, carAt, when);
    };

    // The registry settles over two frames after a scene's start (each lays the list out anew).
    frame({-300, 0}, "first frame");
    frame({-300, 0}, "second frame");
    const size_t afterFirst = index.rebuilds();
    // Driving: only the car's items are rewritten, and the index follows them across squares.
    for (int f = 0; f < 120; ++f) frame({-300.0f + 2.5f * static_cast<float>(f), 0.5f}, "driving, frame " + std::to_string(f));
    EXPECT_EQ(index.rebuilds(), afterFirst) << "a moving car needs no rebuild";

    // Coins eaten behind the car and pieces laid past the road's end: the list is laid out anew.
    for (int i = 0; i < 40; ++i) world.destroy(*coins[static_cast<size_t>(i)]);
    for (int i = 0; i < 20; ++i) {
        GameObject& piece = world.createObject("piece");
        piece.transform().setPosition({900.0f + 6.0f * static_cast<float>(i), 0, 0});
        sized(piece, {3, 6});
    }
    frame({0, 0}, "after the road changed");
    frame({3, 0}, "the frame after");
    EXPECT_GT(index.rebuilds(), afterFirst);
    frame({920, 0}, "on the new pieces");

    // A list it did not see (another painter's, a skipped frame): it rebuilds rather than guess.
    driver.runFrame();
    const size_t before = index.rebuilds();
    car.transform().setPosition({400, 0, -1});
    driver.runFrame();
    index.follow(headless::renderer(world)->last());
    EXPECT_EQ(index.rebuilds(), before + 1);
    expectFindsWhatAWalkFinds(index, headless::renderer(world)->last(), {400, 0}, "after a skipped list");
}
