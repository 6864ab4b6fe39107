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
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace {

using bench::TempDataFolder;

// A road of `beats` beats, half a second apart, on straights with a bend every third piece.
LevelRunOptions road(int beats, uint64_t frames) {
    LevelRunOptions o;
    o.startup = false;
    static const char* pattern[] = {"line", "line", "right", "line", "line", "left"};
    std::string layout;
    for (int i = 0; i < beats; ++i) layout += std::string(i ? ", " : "") + pattern[i % 6];
    o.layoutText = layout;
    for (int i = 0; i < beats; ++i) o.beats.push_back(1.0f + 0.5f * static_cast<float>(i));
    o.maxFrames = frames;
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
