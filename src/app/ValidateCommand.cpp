// `beatsling validate [--level N] [--json]`: the level author's report on the shipped levels, as a
// table or as one JSON object per level. Exit status 1 when any level has a problem. The
// autopilot's runs keep their progress in a throwaway data folder, not the player's.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/Command.h"
#include "app/LevelReport.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Startup.h"
#include "track/SongInfoList.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::OStreamWrapper>;

// No level means all the levels in the song list.
struct ValidateOptions {
    std::optional<int> level;
    bool json = false;
};

// Same format as the track command, but for doubles: 0.1 is written as 0.1, NaN and infinity as
// null. The comma with void() drops the value Null returns, so that this void function can return
// in one line.
void number(Writer& w, double v) {
    if (!std::isfinite(v)) return w.Null(), void();
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.9g", v + 0.0);
    w.RawValue(buf, static_cast<size_t>(n), rapidjson::kNumberType);
}

// Writes one level as a complete object. The keys are the same for each level: an empty list is
// written as [] and a missing share as null, so a script can read them without testing for
// presence.
void writeJson(Writer& w, const app::LevelReport& r) {
    w.StartObject();
    w.Key("level"), w.Int(r.level);
    w.Key("beatsInList"), w.Int(r.beatsInList);
    w.Key("beatsUsed"), w.Int(r.beatsUsed);
    w.Key("coins"), w.Int(r.coins);
    w.Key("coinShare"), number(w, r.coinShare);
    w.Key("beatsLost"), w.StartArray();
    for (const auto& b : r.beatsLost) {
        w.StartObject();
        w.Key("time"), number(w, b.time);
        w.Key("where"), w.String(b.where.c_str());
        w.EndObject();
    }
    w.EndArray();
    w.Key("flags"), w.StartArray();
    for (float f : r.flags) number(w, f);
    w.EndArray();
    w.Key("stars"), w.StartArray();
    for (float s : r.stars) number(w, s);
    w.EndArray();
    w.Key("winningStarBuilt"), w.Bool(r.winningStarBuilt);
    w.Key("finishLine"), w.Bool(r.finishLine);
    w.Key("overlaps"), w.StartArray();
    for (const auto& o : r.overlaps) {
        w.StartObject();
        w.Key("a"), w.Int(o.a);
        w.Key("b"), w.Int(o.b);
        w.EndObject();
    }
    w.EndArray();
    w.Key("anchorsTooClose"), w.StartArray();
    for (const auto& a : r.anchorsTooClose) {
        w.StartObject();
        w.Key("a"), w.Int(a.a);
        w.Key("b"), w.Int(a.b);
        w.Key("distance"), number(w, a.distance);
        w.EndObject();
    }
    w.EndArray();
    w.Key("speedupInSwing"), w.StartArray();
    for (int s : r.speedupInSwing) w.Int(s);
    w.EndArray();
    const RunResult& run = r.autopilot;
    w.Key("autopilot"), w.StartObject();
    w.Key("result"), w.String(outcomeName(run.outcome));
    w.Key("stars"), w.Int(run.stars);
    w.Key("coins"), w.Int(run.coins);
    w.Key("timing"), w.StartObject();
    // The five counts are written in the order listed. Each pair must have the same type, a string
    // literal and an int, or the braced list does not compile.
    for (auto [key, n] : {std::pair{"within22", run.timing.within22}, std::pair{"within45", run.timing.within45},
                          std::pair{"within90", run.timing.within90}, std::pair{"early", run.timing.early},
                          std::pair{"late", run.timing.late}})
        w.Key(key), w.Int(n);
    w.EndObject();
    w.Key("beatErrorMs"), w.StartObject();
    w.Key("median"), number(w, run.beatErrorMs.median);
    w.Key("p95"), number(w, run.beatErrorMs.p95);
    w.Key("max"), number(w, run.beatErrorMs.max);
    w.EndObject();
    w.EndObject();
    // The key is already out at this point, so one of the two branches has to write a value or the
    // JSON would be broken.
    w.Key("releasesOnGrid");
    if (r.releasesOnGrid) number(w, *r.releasesOnGrid);
    else w.Null();
    w.Key("coinsMissed"), w.StartArray();
    for (float t : r.coinsMissed) number(w, t);
    w.EndArray();
    w.Key("ok"), w.Bool(r.ok());
    w.Key("problems"), w.StartArray();
    for (const auto& p : r.problems) w.String(p.c_str());
    w.EndArray();
    w.EndObject();
}

// One table cell from a list of seconds: 3.5 and 30 give "3.5 30.0". An empty list gives "-", so
// the cell is never blank and the columns can still be told apart.
std::string times(const std::vector<float>& ts) {
    std::string out;
    for (float t : ts) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%.1f", out.empty() ? "" : " ", static_cast<double>(t));
        out += buf;
    }
    return out.empty() ? "-" : out;
}

// The column widths repeat those in printTableRow; change both together or the headings no longer
// stand over their columns.
void printTableHead() {
    std::printf("%-5s %-9s %-11s %-11s %-16s %-16s %-4s %-6s %-4s %-4s %-4s %-19s %-5s %s\n", "level", "beats",
                "coins", "lost b/r/o", "flags s", "stars s", "win", "finish", "ovl", "anc", "swg",
                "autopilot", "grid", "ok");
}

// Builds the combined cells first, then prints the row in one call. Widths only pad and never cut,
// so a long list of flags or stars pushes the rest of its row to the right.
void printTableRow(const app::LevelReport& r) {
    int bend = 0, before = 0, other = 0;
    // The nested conditional picks which counter to raise. Two beats lost on bends and one before
    // the road give "2/1/0"; any place with another name counts as other.
    for (const auto& b : r.beatsLost) (b.where == "bend" ? bend : b.where == "beforeRoad" ? before : other)++;
    char beats[32], coins[32], lost[32], pilot[64];
    std::snprintf(beats, sizeof beats, "%d/%d", r.beatsUsed, r.beatsInList);
    // The share is a fraction, hence the factor of 100: 40 coins with a share of 0.8 read "40
    // 80%".
    std::snprintf(coins, sizeof coins, "%d %.0f%%", r.coins, r.coinShare * 100);
    std::snprintf(lost, sizeof lost, "%d/%d/%d", bend, before, other);
    const RunResult& run = r.autopilot;
    // Outcome, stars, then coins within the tight window over coins eaten, as in "3* 38/40" after
    // the outcome's name.
    std::snprintf(pilot, sizeof pilot, "%s %d* %d/%d", outcomeName(run.outcome), run.stars,
                  run.timing.within22, run.coins);
    // Stays "-" when the report has no share of releases on the grid, which is not the same as 0%.
    char grid[16] = "-";
    if (r.releasesOnGrid) std::snprintf(grid, sizeof grid, "%.0f%%", *r.releasesOnGrid * 100);
    std::printf("%-5d %-9s %-11s %-11s %-16s %-16s %-4s %-6s %-4zu %-4zu %-4zu %-19s %-5s %s\n", r.level, beats, coins,
                lost, times(r.flags).c_str(), times(r.stars).c_str(), r.winningStarBuilt ? "yes" : "NO",
                r.finishLine ? "yes" : "NO", r.overlaps.size(), r.anchorsTooClose.size(), r.speedupInSwing.size(), pilot,
                grid, r.ok() ? "ok" : "PROBLEM");
}

// Moves the game's data to a scratch folder, reports on the levels one after another, and returns
// 1 if any of them has a problem. Failures before the first level are thrown as CommandFailure
// with status 1 as well.
int runValidate(const ValidateOptions& o) {
    // The autopilot's stars and coins go to a data folder of their own, removed afterwards.
    // In the system's temporary folder ($TMPDIR, else /tmp).
    std::error_code tempError;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(tempError);
    if (tempError)
        throw app::CommandFailure(1, "beatsling validate: no temporary folder for a scratch data folder: " +
                                         tempError.message());
    // mkdtemp replaces the X's in place, so it needs a writable string of our own. The pointer it
    // returns leads into this string, which therefore has to live as long as the pointer is used.
    std::string pattern = (temp / "beatsling-validate-XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (!folder)
        throw app::CommandFailure(1, "beatsling validate: cannot make a scratch data folder in " + temp.string() + ": " +
                                         std::strerror(errno));
    // Removes the folder on each way out by return or exception, such as the "no levels" failure
    // below. It holds its own copy of the path, and the error code form of remove_all reports a
    // failure without throwing from the destructor.
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } cleanup{folder};
    // Set before startup, so that the scratch folder is already in place when the engine starts
    // up.
    engine::Settings::get().set("data.folder", folder);
    engine::startup();
    // The runs' own chatter would bury the report.
    engine::log::setStderrEnabled(false);

    int first = 1, last = 1;
    if (o.level) {
        // A level asked for by number runs alone, without the song list being loaded for a count.
        first = last = *o.level;
    } else {
        auto songs = SongInfoList::load(engine::Settings::get());
        // Levels count from 1, so twelve records mean levels 1 to 12. A list that could not be
        // loaded counts as empty and ends in the same failure.
        last = songs ? static_cast<int>(songs->songInfos.size()) : 0;
        if (last < 1) throw app::CommandFailure(1, "beatsling validate: no levels (SongInfos has no records)");
    }

    bool allOk = true;
    std::vector<std::string> problems;  // for the table's foot
    rapidjson::OStreamWrapper out(std::cout);
    Writer w(out);
    // The JSON form is one array around the levels' objects, closed after the loop.
    if (o.json) w.StartArray();
    else printTableHead();
    for (int level = first; level <= last; ++level) {
        app::LevelReport r = app::reportLevel(level);
        // Once false it stays false: a good level after a bad one does not bring the exit status
        // back to 0.
        allOk = allOk && r.ok();
        if (o.json) {
            writeJson(w, r);
            // In JSON the problems are already inside the level's own object, so nothing is
            // gathered for the table's foot.
            continue;
        }
        printTableRow(r);
        // Each level takes an autopilot run, so the row is pushed out at once; into a pipe it
        // would otherwise wait in the buffer.
        std::fflush(stdout);
        // The level is put in front of each problem, because these lines are printed after the
        // whole table, away from their rows.
        for (const auto& p : r.problems) problems.push_back("level " + std::to_string(level) + ": " + p);
    }
    if (o.json) {
        w.EndArray();
        std::cout << '\n';
    } else {
        std::printf("\nbeats: used/in list; lost: on bends/before the road/other; win: the winning star lies before\n"
                    "the last beat; ovl: overlaps; anc: anchors closer than the search radius; swg: speed-ups starting\n"
                    "in a bend's swing; autopilot: result, stars, coins within 22.5 ms / coins eaten; grid: the\n"
                    "autopilot's ideal releases within 22.5 ms of the song's eighth notes\n");
        if (!allOk) std::printf("\nproblems:\n");
        for (const auto& p : problems) std::printf("  %s\n", p.c_str());
    }
    std::cout.flush();
    // The status is the same for table and JSON, so a script can test it without reading the
    // output.
    return allOk ? 0 : 1;
}

app::CommandRegistration registration([](CLI::App& root) {
    // The callback holds a share of the options, which keeps them alive from registration through
    // parsing to the run.
    auto options = std::make_shared<ValidateOptions>();
    CLI::App* cmd = root.add_subcommand("validate", "Report on the shipped levels: coins, flags, stars, road, autopilot");
    cmd->add_option("--level", options->level, "only this level")->check(CLI::Range(1, 1000000));
    cmd->add_flag("--json", options->json, "one JSON object per level instead of a table");
    cmd->callback([options] { app::commandStatus() = runValidate(*options); });
});

}  // namespace
