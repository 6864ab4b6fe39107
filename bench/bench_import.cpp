// Importing a player's own song, on songs of our own making whose beats are known (five styles,
// three minutes each, human timing, a slowly drifting tempo, swing where the style swings, rendered
// with a SoundFont other than the levels'): per song the style, tempo, precision (coins within
// 22.5 ms of a true beat), recall (true beats the tracker found), coins, whether the autopilot won,
// and the import's CPU time (`beatsling import --json`, the whole command). Then the levels' own
// check: over every coin of the twelve shipped songs, how far the attack heard nearest lies.
// Timed: the beat tracking of a three-minute song.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "BeatSongs.h"
#include "import/AttackFinder.h"
#include "import/BeatTracker.h"
#include "import/SongDecoder.h"
#include "track/MusicDataList.h"

namespace {

namespace fs = std::filesystem;
// Both the table and the timed benchmark compose with this length, because they share the rock
// song's file.
constexpr double kSongSeconds = 180;

// Share of `found` that has some time of `truth` within `tolerance` seconds on either side.
// `truth` must be sorted ascending for the binary search; the order of `found` does not matter.
// Two found times near the same true one both count. With found {1.00, 2.05} and truth {1.01,
// 2.00}, 1.00 is a hit and 2.05 is not, so the share is 0.5.
double shareNear(const std::vector<double>& found, const std::vector<double>& truth, double tolerance = 0.0225) {
    if (found.empty()) return 0;
    int near = 0;
    for (double t : found) {
        // The first true time not below the window's lower edge is the only one to test: if it
        // lies past the upper edge, so do all after it.
        auto it = std::lower_bound(truth.begin(), truth.end(), t - tolerance);
        near += it != truth.end() && *it <= t + tolerance;
    }
    return static_cast<double>(near) / static_cast<double>(found.size());
}

// The name is fixed, so files stay from one run to the next and songs are overwritten in place.
fs::path workFolder() {
    const fs::path dir = fs::temp_directory_path() / "beatsling-bench-import";
    fs::create_directories(dir);
    return dir;
}

// The style's number makes the name, so the table and the benchmark arrive at the same file for
// the same style.
std::string songPath(beatsongs::Style s, const char* ext) {
    return (workFolder() / (std::string("song-") + std::to_string(static_cast<int>(s)) + ext)).string();
}

// Each song is measured along two paths: tracked in this process for its beats, which give the
// recall, and imported by the real command for its coins, which give the precision, and for the
// remaining columns.
void printImportTable() {
    const fs::path data = workFolder() / "data";
    std::printf("%-18s %6s %10s %7s %6s %6s %5s %9s %6s %6s %7s %7s %8s\n", "song", "bpm", "precision", "recall", "beats",
                "coins", "won", "import s", "bends", "aimed", "on grid", "grid", "eighths");
    using beatsongs::Style;
    for (Style s : {Style::fourOnTheFloor, Style::rock, Style::shuffle, Style::ballad, Style::drumAndBass}) {
        beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(s);
        r.seconds = kSongSeconds;
        const beatsongs::BeatSong song = beatsongs::composeBeatSong(r);
        const std::string path = songPath(s, ".ogg");
        beatsongs::writeBeatSong(song, path);
        const import::TrackedBeats tracked = import::trackBeats(import::decodeSong(path, {}));
        // Every import starts without the data folder of the one before, so no song's result can
        // depend on an earlier import.
        fs::remove_all(data);
        const std::string out = (workFolder() / "out.json").string();
        const std::string cmd = "BEATSLING_DATA_FOLDER='" + data.string() + "' '" + BEATSLING_EXE + "' import '" + path +
                                "' --json >'" + out + "' 2>/dev/null";
        // The exit status is shown only when no summary can be parsed. A refused song that still
        // prints its JSON gets a full row, marked at the end.
        const int status = std::system(cmd.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(text.str());
        } catch (const std::exception&) {
            std::printf("%-18s the import printed no summary (status %d)\n", beatsongs::styleName(s), status);
            continue;
        }
        const std::vector<double> coins = j.at("coinTimes").get<std::vector<double>>();
        const nlohmann::json& road = j.at("road");
        // A share that is not a number in the summary, such as null, prints as nan instead of
        // throwing.
        auto percent = [](const nlohmann::json& v) { return v.is_number() ? 100 * v.get<double>() : NAN; };
        // The same function gives both figures with its arguments swapped: coins looked up among
        // true beats for precision, true beats among tracked ones for recall.
        std::printf("%-18s %6.1f %9.1f%% %6.1f%% %6zu %6zu %5s %9.2f %6d %6s %7d %6.1f%% %7.1f%%%s\n", beatsongs::styleName(s),
                    j.at("bpm").get<double>(), 100 * shareNear(coins, song.beats), 100 * shareNear(song.beats, tracked.beats),
                    tracked.beats.size(), coins.size(), j.at("autopilot").at("result") == "won" ? "yes" : "no",
                    j.at("cpuMs").get<double>() / 1e3, road.at("bends").get<int>(), road.at("aimed").get<bool>() ? "yes" : "no",
                    road.at("bendsOnGrid").get<int>(), percent(road.at("releasesOnGrid")),
                    percent(road.at("releasesOnSongEighths")), j.at("ok").get<bool>() ? "" : "  (refused)");
    }
    std::printf("(%.0f s of groove each; precision: coins within 22.5 ms of a true beat; recall: true beats tracked;\n"
                " bends: the road's; on grid: those the proposer aimed onto the tracked tempo's eighths; grid / eighths:\n"
                " the autopilot's ideal releases within 22.5 ms of that grid / of the song's own eighths)\n\n",
                kSongSeconds);
}

void printLevelAttacks() {
    auto music = MusicDataList::load();
    if (!music) return std::printf("no MusicData.json: the levels' check is left out\n"), void();
    double sum = 0;
    int coins = 0, unheard = 0;
    std::printf("%-8s %6s %14s %12s\n", "level", "coins", "mean |attack|", "no attack");
    for (size_t level = 1; level <= music->entries.size() && level <= 12; ++level) {
        const MusicData& entry = music->entries[level - 1];
        const std::string path = std::string(BEATSLING_BINARY_DIR) + "/assets/Music/" + entry.fileName + ".ogg";
        import::MonoSong song;
        // A song that cannot be decoded prints its reason and is skipped, so its coins enter
        // neither the totals nor the unheard count.
        try {
            song = import::decodeSong(path, {});
        } catch (const std::exception& e) {
            std::printf("%-8zu %s\n", level, e.what());
            continue;
        }
        const import::AttackFinder finder(song.samples, song.rate);
        double levelSum = 0;
        int levelCoins = 0, levelUnheard = 0;
        for (const MusicTimeLine& t : entry.musicTimeLines) {
            // A coin with no attack in reach is counted apart and kept out of the mean, which
            // therefore speaks only for coins that had one.
            auto a = finder.nearest(t.timeline, import::kAttackReach);
            if (!a) {
                ++levelUnheard;
                continue;
            }
            levelSum += std::fabs(a->seconds - t.timeline) * 1e3;
            ++levelCoins;
        }
        std::printf("%-8zu %6d %11.2f ms %12d\n", level, levelCoins, levelCoins ? levelSum / levelCoins : 0.0, levelUnheard);
        // Sums are carried over, not the levels' means, so each coin weighs the same: 100 coins at
        // 4 ms and 300 at 8 ms give 7 ms, not 6.
        sum += levelSum, coins += levelCoins, unheard += levelUnheard;
    }
    std::printf("all      %6d %11.2f ms %12d   (the attack nearest each coin's beat, within 30 ms)\n\n", coins,
                coins ? sum / coins : 0.0, unheard);
}

void BM_TrackThreeMinutes(benchmark::State& state) {
    const std::string path = songPath(beatsongs::Style::rock, ".ogg");
    if (!fs::exists(path)) {
        beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::rock);
        r.seconds = kSongSeconds;
        beatsongs::writeBeatSong(beatsongs::composeBeatSong(r), path);
    }
    // Decoding sits inside the loop, so the time covers reading the file as well as tracking;
    // composing the song stays outside.
    for (auto _ : state) {
        import::TrackedBeats beats = import::trackBeats(import::decodeSong(path, {}));
        benchmark::DoNotOptimize(beats.beats.data());
    }
}
BENCHMARK(BM_TrackThreeMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

// The tables come before the benchmark flags are read, so they print whatever filter is given, and
// the first leaves behind the rock song that the benchmark reads.
int main(int argc, char** argv) {
    printImportTable();
    printLevelAttacks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
