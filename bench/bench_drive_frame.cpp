// The cost of one headless frame of the level scene while the autopilot drives (slings held and
// released at every bend), on generated roads of 120, 600 and 2,400 beats with the level's beat
// limit lifted for the road. A frame's work should not grow with the road: the 2,400-beat figure
// should stay within 1.3x of the 120-beat one. Each run drives the first 3,000 frames (50 s) of its
// road, so all three see the same stretch of road and differ only in what lies beyond it.
//   frame_median_us, frame_p99_us   the level runner's per-frame work (logic, physics, draw list)
//   coins, frames                   how far the car got: it must be driving, not waiting or crashed
//   bodies                          Box2D bodies at the end (its step walks every one)
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDataFolder.h"
#include "GeneratedRoad.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/World.h"

namespace {

using bench::TempDataFolder;

constexpr uint64_t kFrames = 3000;

// The generated road with the level's beat limit lifted for it.
LevelRunOptions drivenRoad(int beats) {
    LevelRunOptions o = bench::generatedRoad(beats, kFrames);
    o.beatLimit = beats;
    return o;
}

void BM_DriveFrame(benchmark::State& state) {
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    const int beats = static_cast<int>(state.range(0));
    LevelRunOptions options = drivenRoad(beats);
    double median = 0, p99 = 0, coins = 0, frames = 0, roadBeats = 0, bodies = 0;
    options.beforeWorldEnds = [&bodies](engine::World& world) { bodies = engine::Physics2D::of(world).bodyCount(); };
    for (auto _ : state) {
        RunResult run = runLevel(options);
        median += run.frameMs.median * 1000.0;
        p99 += run.frameMs.p99 * 1000.0;
        coins += run.coins;
        frames += static_cast<double>(run.frames);
        roadBeats = run.beats;
    }
    engine::log::setStderrEnabled(true);
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_median_us"] = median / n;
    state.counters["frame_p99_us"] = p99 / n;
    state.counters["coins"] = coins / n;
    state.counters["frames"] = frames / n;
    state.counters["beats"] = roadBeats;
    state.counters["bodies"] = bodies;
}
BENCHMARK(BM_DriveFrame)->Arg(120)->Arg(600)->Arg(2400)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
