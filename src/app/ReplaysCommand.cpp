// `beatsling replays [--json]`: the replays the game keeps (the recent runs and each level's best),
// read only, so it runs beside a game. A kept file that cannot be read is named on stderr and left
// out; the others are listed.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/Command.h"
#include "engine/Startup.h"
#include "replay/ReplayShelf.h"

namespace {

// Writes one array in the order of the list; no replays gives an empty array, not the sentence
// that printTable prints.
void printJson(const std::vector<ShelvedReplay>& replays) {
    rapidjson::OStreamWrapper out(std::cout);
    rapidjson::Writer<rapidjson::OStreamWrapper> w(out);
    w.StartArray();
    for (const ShelvedReplay& r : replays) {
        w.StartObject();
        w.Key("file");
        w.String(r.path.c_str());
        w.Key("level");
        // A run that belongs to no level has null here; its mode tells what it was.
        if (r.figures.level)
            w.Int(*r.figures.level);
        else
            w.Null();
        w.Key("mode");
        w.String(r.figures.mode.c_str());
        w.Key("date");
        w.String(r.date.c_str());
        w.Key("best");
        w.Bool(r.best);
        w.Key("accuracy");
        char buf[32];
        // Adding 0.0 turns a negative zero into plain 0, so "-0" is not printed. Nine significant
        // digits keep 97.5 as 97.5, and the result fits well within the 32 bytes.
        int n = std::snprintf(buf, sizeof buf, "%.9g", r.figures.accuracy + 0.0);
        // RawValue copies the text as it stands, without the writer's own number formatting, so
        // accuracy must be finite: JSON has no nan or inf.
        w.RawValue(buf, static_cast<size_t>(n), rapidjson::kNumberType);
        w.Key("coins");
        w.Int(r.figures.coins);
        w.Key("result");
        w.String(r.figures.result.c_str());
        w.Key("practice");
        w.Bool(r.figures.practice);
        w.EndObject();
    }
    w.EndArray();
    std::cout << '\n';
}

void printTable(const std::vector<ShelvedReplay>& replays) {
    if (replays.empty()) {
        std::cout << "no replays kept yet: every run you finish is kept\n";
        return;
    }
    // The widths match the row format below; accuracy is 8 here and 7 plus the percent sign there.
    // The path comes last because its length varies.
    std::printf("%-19s  %-8s  %-8s  %5s  %8s  %-5s  %s\n", "date", "run", "result", "coins", "accuracy", "best", "file");
    for (const ShelvedReplay& r : replays) {
        // "level 12" just fills the 8 columns. The width is a minimum, so a longer text shifts the
        // rest of its row and is not cut.
        std::string run = r.figures.level ? "level " + std::to_string(*r.figures.level) : r.figures.mode;
        // The asterisk marks a practice run.
        if (r.figures.practice) run += "*";
        std::printf("%-19s  %-8s  %-8s  %5d  %7.1f%%  %-5s  %s\n", r.date.c_str(), run.c_str(), r.figures.result.c_str(),
                    r.figures.coins, r.figures.accuracy, r.best ? "best" : "", r.path.c_str());
    }
    std::cout.flush();
}

// Problems go to stderr ahead of the list, so stdout holds the list alone, and files left out do
// not change the status 0. The shared bool outlives this lambda for the callback's sake.
app::CommandRegistration registration([](CLI::App& root) {
    auto json = std::make_shared<bool>(false);
    CLI::App* cmd = root.add_subcommand("replays", "List the kept replays: the last runs and each level's best");
    cmd->add_flag("--json", *json, "print them as JSON");
    cmd->callback([json] {
        engine::startup(engine::StartupMode::ReadOnly);
        std::vector<std::string> problems;
        std::vector<ShelvedReplay> replays = ReplayShelf().list(&problems);
        for (const std::string& p : problems) std::cerr << "beatsling replays: left out " << p << '\n';
        if (*json)
            printJson(replays);
        else
            printTable(replays);
        app::commandStatus() = 0;
    });
});

}  // namespace
