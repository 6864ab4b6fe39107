// The 2D physics on a road the size of the longest level: 60 straights (two edge walls, six coin
// triggers each) and 30 bends (two chain arcs of 16 points, an anchor body), with a dynamic car
// driving. Measures building every body and fixture, one fixed step with the car moving, and the
// anchor search's circle cast. Printed, not asserted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "HeadlessBench.h"
#include "engine/BoxCollider2D.h"
#include "engine/ChainCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/EdgeCollider2D.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/World.h"

namespace {

using namespace engine;

void buildRoad(World& world) {
    GameObject& root = world.createObject("road");
    for (int i = 0; i < 60; ++i) {
        GameObject& s = world.createObject("straight", &root.transform());
        s.transform().setPosition(Vector3(0, i * 6.0f, 0));
        s.addComponent<EdgeCollider2D>().setPoints({{-1.5f, -3}, {-1.5f, 3}});
        s.addComponent<EdgeCollider2D>().setPoints({{1.5f, -3}, {1.5f, 3}});
        for (int k = 0; k < 6; ++k) {
            GameObject& coin = world.createObject("coin", &s.transform());
            coin.transform().setLocalPosition(Vector3(0, -2.5f + k, -2));
            auto& box = coin.addComponent<BoxCollider2D>();
            box.setSize({0.5f, 0.5f});
            box.setTrigger(true);
        }
    }
    for (int i = 0; i < 30; ++i) {
        GameObject& bend = world.createObject("curve", &root.transform());
        bend.transform().setPosition(Vector3(20, i * 6.0f, 0));
        std::vector<Vector2> inner, outer;
        for (int k = 0; k < 16; ++k) {
            float a = k / 15.0f * 1.5707964f;
            inner.push_back({1.204f * std::cos(a), 1.204f * std::sin(a)});
            outer.push_back({4.204f * std::cos(a), 4.204f * std::sin(a)});
        }
        bend.addComponent<ChainCollider2D>().setPoints(inner);
        bend.addComponent<ChainCollider2D>().setPoints(outer);
        GameObject& anchor = world.createObject("drift", &bend.transform());
        anchor.addComponent<Rigidbody2D>().setBodyType(BodyType2D::Static);
        auto& c = anchor.addComponent<CircleCollider2D>();
        c.setRadius(0.3f);
        c.setTrigger(true);
    }
}

GameObject& buildCar(World& world) {
    GameObject& car = world.createObject("car");
    car.addComponent<Rigidbody2D>().setVelocity({0, 7});
    car.addComponent<BoxCollider2D>().setSize({0.9f, 1.8f});
    return car;
}

void BM_BuildRoadBodies(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        buildRoad(*world);
        // Arg 0: the objects only, so the difference is what the bodies and fixtures cost.
        if (state.range(0)) Physics2D::of(*world).syncTransforms();
        benchmark::DoNotOptimize(Physics2D::of(*world).bodyCount());
        state.PauseTiming();  // tearing the world down is not the build
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildRoadBodies)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FixedStepWithCarDriving(benchmark::State& state) {
    World world;
    buildRoad(world);
    GameObject& car = buildCar(world);
    Physics2D& physics = Physics2D::of(world);
    physics.syncTransforms();
    int steps = 0;
    for (auto _ : state) {
        physics.step(1.0f / 120);
        if (++steps % 3000 == 0) car.transform().setPosition(Vector3(0, 0, 0));  // stay on the road
    }
}
BENCHMARK(BM_FixedStepWithCarDriving)->Unit(benchmark::kMicrosecond);

void BM_OverlapCircleAroundCar(benchmark::State& state) {
    World world;
    buildRoad(world);
    Physics2D& physics = Physics2D::of(world);
    physics.syncTransforms();
    float y = 0;
    size_t found = 0;
    for (auto _ : state) {
        auto hits = physics.overlapCircleAll({0, y}, 3.2f);
        found += hits.size();
        y = y > 170 ? 0 : y + 0.5f;
    }
    state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapCircleAroundCar)->Unit(benchmark::kMicrosecond);

}  // namespace
