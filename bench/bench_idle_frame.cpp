// The cost of one headless frame of the level scene while the car waits for its first release
// (the idle phase), on a short road and on a road five times as long. A frame's work should not
// grow with the road. Each figure is the difference of two runs (3,100 and 100 frames) over the
// 3,000 frames between them, so the scene load and the road build drop out.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "GeneratedRoad.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace {

using bench::TempDataFolder;

LevelRunOptions road(int beats, uint64_t frames) {
    LevelRunOptions o = bench::generatedRoad(beats, frames);
    // Nobody touches the screen: the car waits for its first release the whole run.
    o.pilotOverride = [](engine::World&, engine::PointerScript&) { return true; };
    return o;
}

void BM_IdleFrame(benchmark::State& state) {
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    const int beats = static_cast<int>(state.range(0));
    double perFrameUs = 0;
    for (auto _ : state) {
        RunResult shortRun = runLevel(road(beats, 100));
        RunResult longRun = runLevel(road(beats, 3100));
        perFrameUs += (longRun.cpuMs - shortRun.cpuMs) * 1000.0 / 3000.0;
        benchmark::DoNotOptimize(longRun.frames);
    }
    engine::log::setStderrEnabled(true);
    state.counters["frame_us"] = perFrameUs / static_cast<double>(state.iterations());
    state.counters["beats"] = beats;
}
BENCHMARK(BM_IdleFrame)->Arg(25)->Arg(123)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
