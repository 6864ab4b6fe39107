// Importing a player's own song, on songs of our own making whose beats are known: per style the
// table of tempo, precision, recall, coins, whether the autopilot won, and the import's CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "BeatSongs.h"
#include "import/BeatTracker.h"
#include "import/SongDecoder.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

struct Score {
    double precision = 0, recall = 0;
};
Score score(const std::vector<double>& found, const std::vector<double>& truth, double tolerance) {
    auto near = [&](double t, const std::vector<double>& in) {
        auto it = std::lower_bound(in.begin(), in.end(), t - tolerance);
        return it != in.end() && *it <= t + tolerance;
    };
    int hit = 0, got = 0;
    for (double t : found) hit += near(t, truth);
    for (double t : truth) got += near(t, found);
    return {found.empty() ? 0 : double(hit) / found.size(), truth.empty() ? 0 : double(got) / truth.size()};
}

void printTable() {
    const auto dir = std::filesystem::temp_directory_path() / "beatsling-bench-import";
    std::filesystem::create_directories(dir);
    std::printf("%-18s %6s %9s %7s %6s %7s\n", "song", "bpm", "precision", "recall", "beats", "cpu s");
    using beatsongs::Style;
    for (Style s : {Style::fourOnTheFloor, Style::rock, Style::shuffle, Style::ballad, Style::drumAndBass}) {
        beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(s);
        r.seconds = 60;
        beatsongs::BeatSong song = beatsongs::composeBeatSong(r);
        const std::string path = (dir / (std::string("song") + std::to_string(int(s)) + ".ogg")).string();
        beatsongs::writeBeatSong(song, path);
        const double c0 = cpuSeconds();
        import::MonoSong mono = import::decodeSong(path, {});
        import::TrackedBeats beats = import::trackBeats(mono);
        const double c1 = cpuSeconds();
        Score sc = score(beats.beats, song.beats, 0.0225);
        std::printf("%-18s %6.1f %8.1f%% %6.1f%% %6zu %7.2f  (tracker %d, no attack %d, true %zu)\n", beatsongs::styleName(s),
                    beats.bpm, 100 * sc.precision, 100 * sc.recall, beats.beats.size(), c1 - c0, beats.trackerBeats,
                    beats.withoutAttack, song.beats.size());
    }
}

void BM_Nothing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(0);
}
BENCHMARK(BM_Nothing);

}  // namespace

int main(int argc, char** argv) {
    printTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
