// The road proposer on the shipped songs' beats, unaimed and aimed at the eighth notes (the beam),
// as the game calls it for a road it lays itself: the time per proposal, the bends and the share of
// them predicted on the grid are printed per level.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "HeadlessBench.h"
#include "track/MusicDataList.h"
#include "track/RoadProposer.h"

namespace {

void BM_ProposeRoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool aimed = state.range(1) != 0;
    auto music = MusicDataList::load();
    const MusicData* song = music ? music->forLevel(level) : nullptr;
    if (!song || song->musicTimeLines.empty()) {
        state.SkipWithError("no beats for the level (assets missing?)");
        return;
    }
    std::vector<double> beats;
    for (const auto& b : song->musicTimeLines) beats.push_back(b.timeline);
    RoadProposerDef def;
    def.gentle = level <= 3;
    if (aimed) aimAtEighths(def, song->bpm, beats.front());
    RoadProposal road;
    for (auto _ : state) {
        road = proposeRoad(beats, def);
        benchmark::DoNotOptimize(road.tokens.data());
    }
    if (!road.ok()) {
        state.SkipWithError(road.error.c_str());
        return;
    }
    state.counters["beats"] = static_cast<double>(beats.size());
    state.counters["bends"] = road.bends;
    if (aimed) state.counters["onGrid"] = road.bendsOnGrid;
}
BENCHMARK(BM_ProposeRoad)
    ->ArgsProduct({{1, 5, 8, 12}, {0, 1}})
    ->ArgNames({"level", "aimed"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
