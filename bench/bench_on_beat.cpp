// How well the autopilot's car meets its coins on their beats: 40 generated roads (96 to 180 BPM,
// eighth-note beats with rests, every token kind, levels 1 to 12) and every shipped level, each
// played headless at base speed, with the speed ramp 30 steps up before the start (what 5 minutes
// of play gives), and in endless mode as fast. Prints one line per run (result, stars, the share
// of coins within 22.5 ms of their own beat, median and p95 of the coin error) and, per mode and
// tempo band, the worst figures. Goals: every run won with 3 stars, >= 95% of coins within
// 22.5 ms, median <= 5 ms, p95 <= 20 ms, no timeout.
// BEATSLING_ONBEAT_ROADS=N runs N generated roads instead of 40; BEATSLING_ONBEAT_TRACE=NAME also
// prints each coin's error (ms, in pickup order) on the runs of the road NAME.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "roadgen/RoadGenerator.h"

namespace {

using bench::TempDataFolder;

struct Road {
    std::string name, band;
    LevelRunOptions options;
};

struct Mode {
    const char* name;
    bool endless;
    int rampSteps;
};
constexpr Mode kModes[] = {{"base", false, 0}, {"ramp30", false, 30}, {"endless30", true, 30}};

struct Worst {
    int runs = 0, won3 = 0, timeouts = 0;
    double minShare = 1, median = 0, p95 = 0;
};

double share22(const RunResult& s) {
    if (s.coinErrorsMs.empty()) return 0;
    auto n = std::count_if(s.coinErrorsMs.begin(), s.coinErrorsMs.end(), [](double e) { return std::fabs(e) <= 22.5; });
    return static_cast<double>(n) / static_cast<double>(s.coinErrorsMs.size());
}

std::vector<Road> roads() {
    std::vector<Road> out;
    int count = 40;
    if (const char* env = std::getenv("BEATSLING_ONBEAT_ROADS")) count = std::max(1, std::atoi(env));
    for (const auto& g : roadgen::generateRoads(count, 1)) {
        Road r;
        r.name = g.name;
        r.band = roadgen::tempoBand(g.params.bpm);
        r.options.level = g.params.level;
        r.options.layoutText = g.layout;
        r.options.beats = g.beats;
        out.push_back(r);
    }
    for (int level = 1; level <= 12; ++level) {
        if (!std::filesystem::exists(std::filesystem::path(BEATSLING_SOURCE_ASSETS) / "WayData" /
                                     ("level" + std::to_string(level) + ".txt")))
            continue;
        Road r;
        r.name = "level" + std::to_string(level);
        r.band = "shipped";
        r.options.level = level;
        out.push_back(r);
    }
    return out;
}

void BM_OnBeat(benchmark::State& state) {
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    std::map<std::string, Worst> worst;  // mode + band
    int runs = 0;
    for (auto _ : state) {
        std::printf("%-22s %-9s %-7s %-5s %5s %6s %9s %8s\n", "road", "mode", "result", "stars", "coins", "in22",
                    "median", "p95");
        for (const Road& road : roads()) {
            for (const Mode& mode : kModes) {
                LevelRunOptions o = road.options;
                o.startup = false;
                o.endless = mode.endless;
                o.speedStepsBeforeStart = mode.rampSteps;
                RunResult s = runLevel(o);
                ++runs;
                double in22 = share22(s);
                std::printf("%-22s %-9s %-7s %-5d %5d %5.1f%% %7.1fms %6.1fms\n", road.name.c_str(), mode.name,
                            outcomeName(s.outcome), s.stars, s.coins, in22 * 100, s.beatErrorMs.median, s.beatErrorMs.p95);
                if (const char* trace = std::getenv("BEATSLING_ONBEAT_TRACE"); trace && road.name == trace) {
                    for (size_t i = 0; i < s.coinErrorsMs.size(); ++i)
                        std::printf("%s%.2fs:%.1f", i % 10 ? " " : "\n    ", s.coinBeats[i], s.coinErrorsMs[i]);
                    std::printf("\n");
                }
                Worst& w = worst[std::string(mode.name) + " " + road.band];
                ++w.runs;
                if (s.outcome == RunOutcome::Won && s.stars == 3) ++w.won3;
                if (s.outcome == RunOutcome::TimedOut) ++w.timeouts;
                w.minShare = std::min(w.minShare, in22);
                w.median = std::max(w.median, s.beatErrorMs.median);
                w.p95 = std::max(w.p95, s.beatErrorMs.p95);
            }
        }
    }
    engine::log::setStderrEnabled(true);
    std::printf("\n%-20s %5s %8s %8s %9s %11s %8s\n", "mode band", "runs", "won3", "timeout", "min in22",
                "worst med", "worst p95");
    for (const auto& [key, w] : worst)
        std::printf("%-20s %5d %8d %8d %8.1f%% %9.1fms %7.1fms\n", key.c_str(), w.runs, w.won3, w.timeouts,
                    w.minShare * 100, w.median, w.p95);
    std::fflush(stdout);
    state.counters["runs"] = runs;
}
BENCHMARK(BM_OnBeat)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
