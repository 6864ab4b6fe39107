// The run's timing in a person's hands, from the autopilot's recorded moves on every shipped level:
//   - the autopilot's own run: won, coins, share of releases graded perfect (goal: won, all coins,
//     >= 95% perfect);
//   - honest grades: every release moved by exactly +30 ms (goal: >= 90% great, median 30 +- 2) and
//     by -60 ms (goal: >= 90% good, median -60 +- 2), presses unchanged;
//   - forgiveness: every press and release moved by normal noise of sd 30 and 50 ms, the share of
//     runs won (goals: >= 95% at 30 ms, >= 80% at 50 ms).
// Printed, not asserted. BEATSLING_FORGIVE_RUNS=N plays N noisy runs per level and spread (20).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchDataFolder.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"

namespace {

constexpr int kLevels = 12;

// Keeps the moves in time order (a noisy release never before its press).
std::vector<InputMove> ordered(std::vector<InputMove> moves) {
    for (size_t i = 1; i < moves.size(); ++i) moves[i].songTime = std::max(moves[i].songTime, moves[i - 1].songTime + 1e-6);
    return moves;
}

RunResult replay(int level, const std::vector<InputMove>& moves) {
    LevelRunOptions o;
    o.startup = false;
    o.level = level;
    o.inputMoves = moves;
    return runLevel(o);
}

// The start tap (the first press and release, at the song's 0) stays where it is.
constexpr size_t kStartTapMoves = 2;

void BM_ReleaseTiming(benchmark::State& state) {
    bench::TempDataFolder data;
    engine::log::setStderrEnabled(false);
    int runsPer = 20;
    if (const char* env = std::getenv("BEATSLING_FORGIVE_RUNS")) runsPer = std::max(1, std::atoi(env));
    for (auto _ : state) {
        std::printf("%-5s | %-6s %5s %8s %8s | %8s %8s | %8s %8s | %9s %9s\n", "level", "pilot", "coins", "perfect",
                    "median", "+30great", "+30med", "-60good", "-60med", "won@sd30", "won@sd50");
        for (int level = 1; level <= kLevels; ++level) {
            LevelRunOptions o;
            o.startup = false;
            o.level = level;
            const RunResult pilot = runLevel(o);
            const auto& r = pilot.releases;
            double perfect = r.count ? 100.0 * r.perfect / r.count : 0;

            auto shifted = [&](double ms) {
                std::vector<InputMove> m = pilot.moves;
                for (size_t i = kStartTapMoves; i < m.size(); ++i)
                    if (m[i].kind == InputMove::Kind::Release) m[i].songTime += ms / 1e3;
                return replay(level, ordered(m));
            };
            const RunResult late = shifted(30), early = shifted(-60);
            double lateGreat = late.releases.count ? 100.0 * late.releases.great / late.releases.count : 0;
            double earlyGood = early.releases.count ? 100.0 * early.releases.good / early.releases.count : 0;

            double won[2] = {0, 0};
            const double spreads[2] = {30, 50};
            for (int s = 0; s < 2; ++s) {
                std::mt19937 rng(static_cast<unsigned>(1000 * level + s));
                std::normal_distribution<double> noise(0, spreads[s] / 1e3);
                int wins = 0;
                for (int k = 0; k < runsPer; ++k) {
                    std::vector<InputMove> m = pilot.moves;
                    for (size_t i = kStartTapMoves; i < m.size(); ++i) m[i].songTime = std::max(0.0, m[i].songTime + noise(rng));
                    if (replay(level, ordered(m)).outcome == RunOutcome::Won) ++wins;
                }
                won[s] = 100.0 * wins / runsPer;
            }
            std::printf("%-5d | %-6s %5d %7.1f%% %6.1fms | %7.1f%% %6.1fms | %7.1f%% %6.1fms | %8.1f%% %8.1f%%\n", level,
                        outcomeName(pilot.outcome), pilot.coins, perfect, r.medianMs, lateGreat, late.releases.medianMs,
                        earlyGood, early.releases.medianMs, won[0], won[1]);
            std::fflush(stdout);
        }
    }
    engine::log::setStderrEnabled(true);
}
BENCHMARK(BM_ReleaseTiming)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
