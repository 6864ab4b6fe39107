// What the ghost of the best run costs a frame (goal: at most 0.2 ms in the window). Printed, never
// asserted:
//   ghost_frame_us   level 1 by the autopilot with the best run's ghost, less the same run without
//                    it, per frame (logic and the draw list; the window paints one more quad)
//   place_ns         one look-up of the ghost's place on a 90 s path, the song moving on a frame
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchDataFolder.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "replay/GhostCar.h"
#include "replay/ReplayShelf.h"

namespace {

using bench::TempDataFolder;

void BM_GhostFrame(benchmark::State& state) {
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    LevelRunOptions o;
    o.startup = false;
    o.level = 1;
    // The best run kept: the autopilot's with every release 85 ms late.
    RunResult pilot = runLevel(o);
    for (InputMove& m : pilot.moves)
        if (m.kind == InputMove::Kind::Release && m.songTime > 0) m.songTime += 0.085;
    o.inputMoves = pilot.moves;
    RunResult best = runLevel(o);
    InputFile replay;
    replay.level = 1;
    replay.date = "2027-01-03T10:00:00";
    replay.summary = R"({"level":1,"mode":"level","result":"won","stars":3,"coins":69,"accuracy":50})";
    replay.path = best.path;
    replay.moves = pilot.moves;
    ReplayShelf().keep(replay);
    o.inputMoves.reset();

    double withUs = 0, withoutUs = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        LevelRunOptions plain = o, raced = o;
        raced.onWorld = installGhost;
        RunResult a = runLevel(plain);
        RunResult b = runLevel(raced);
        withoutUs += a.cpuMs * 1000.0 / static_cast<double>(a.frames);
        withUs += b.cpuMs * 1000.0 / static_cast<double>(b.frames);
        frames = b.frames;
    }
    engine::log::setStderrEnabled(true);
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us_without"] = withoutUs / n;
    state.counters["frame_us_with"] = withUs / n;
    state.counters["ghost_frame_us"] = (withUs - withoutUs) / n;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["path_points"] = static_cast<double>(best.path.size());
}
BENCHMARK(BM_GhostFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_GhostPlace(benchmark::State& state) {
    std::vector<PathPoint> path;
    for (int i = 0; i < 1800; ++i) path.push_back({i * 0.05, static_cast<float>(i % 40), static_cast<float>(i), static_cast<float>(i % 360)});
    size_t cursor = 0;
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        if (t > 90) t = 0;
        benchmark::DoNotOptimize(GhostCar::placeAt(path, t, cursor));
    }
    state.counters["place_ns"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GhostPlace);

}  // namespace
