// Building the longest shipped level (level 8: 123 beats, every token kind) with all its bodies
// and fixtures, as the level scene's first frame does. Goal: under 2 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "HeadlessBench.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/World.h"
#include "scenes/LevelRoad.h"
#include "track/MusicDataList.h"

namespace {

void BM_BuildLongestLevel(benchmark::State& state) {
    engine::log::setStderrEnabled(false);
    size_t pieces = 0, bodies = 0, objects = 0;
    for (auto _ : state) {
        engine::World world;
        auto& builder = scenes::addTrackBuilder(world, 8);
        auto start = std::chrono::steady_clock::now();
        world.step(1.0f / 60);                          // the level start lays the road
        engine::Physics2D::of(world).syncTransforms();  // every body and fixture made now
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!builder.parentGo) {
            state.SkipWithError("level 8 was not built (assets missing?)");
            break;
        }
        pieces = static_cast<size_t>(builder.parentGo->transform().childCount());
        bodies = static_cast<size_t>(engine::Physics2D::of(world).bodyCount());
        objects = world.objectCount();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["bodies"] = static_cast<double>(bodies);
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BuildLongestLevel)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
