// One whole headless run of level 1 (the every-token level, some 60 s of song) by the autopilot:
// scene load, road build, 60 frames a second of game and physics at its 1/120 s step, to the
// result panel. Goal: under 0.3 s of process CPU per run. The run's own measure of it (the
// summary's cpuMs, startup left out) is printed as the counter cpu_ms, with the song time and
// frames it covered.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BenchDataFolder.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace {

using bench::TempDataFolder;

void BM_HeadlessRunLevel1(benchmark::State& state) {
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    LevelRunOptions options;
    options.startup = false;
    RunResult last;
    double cpuMs = 0;
    for (auto _ : state) {
        last = runLevel(options);
        cpuMs += last.cpuMs;
        benchmark::DoNotOptimize(last.frames);
    }
    engine::log::setStderrEnabled(true);
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["song_s"] = last.songTime;
    state.counters["frames"] = static_cast<double>(last.frames);
    state.counters["won"] = last.outcome == RunOutcome::Won ? 1 : 0;
}
BENCHMARK(BM_HeadlessRunLevel1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
