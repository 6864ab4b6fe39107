// `beatsling play`: the level scene in a window, played by a person (or by the autopilot, which
// prints the run summary at the end); with --headless or without a display, the scene without a
// window played by the autopilot (or by nobody) and one JSON run summary on stdout. Plain
// `beatsling`, and `play` with no level, open the window as the game starts: the loading screen
// first.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/AuthorFiles.h"
#include "app/Command.h"
#include "app/GameWindow.h"
#include "app/HeadlessPlatform.h"
#include "autoplay/InputFile.h"
#include "autoplay/LevelRun.h"
#include "autoplay/PlaySettings.h"
#include "engine/CalendarDate.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/Startup.h"
#include "import/MySongs.h"
#include "replay/GhostCar.h"
#include "replay/ReplayShelf.h"
#include "scenes/GameScenes.h"
#include "track/MusicDataList.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::OStreamWrapper>;

struct PlayOptions {
    int level = 1;
    bool endless = false;
    bool headless = false;
    bool autoplay = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::string layoutFile;
    std::string beatsFile;
    bool revive = false;
    bool coach = false;
    bool levelGiven = false;
    std::string inputFile;
    std::string recordInputFile;
    std::string replayFile;
    bool practice = false;
    std::optional<int> fromFlag;
    std::optional<double> speed;
    bool keepsReplay = true;  // off where the run was kept another way
};

void number(Writer& w, double v) {
    if (!std::isfinite(v)) {
        w.Null();
        return;
    }
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.9g", v + 0.0);
    w.RawValue(buf, static_cast<size_t>(n), rapidjson::kNumberType);
}

// An object of named figures: {"median": f, ...}.
void figures(Writer& w, const char* key, std::initializer_list<std::pair<const char*, double>> values) {
    w.Key(key);
    w.StartObject();
    for (const auto& [name, v] : values) {
        w.Key(name);
        number(w, v);
    }
    w.EndObject();
}

// The run an input file names, in place of the command line's; a command line that names a
// different one is refused rather than one of them quietly winning.
void takeRunFromInputFile(PlayOptions& o, std::optional<InputFile>& file) {
    const std::string command = "beatsling play";
    const std::string text = app::readAuthorFile(command, o.inputFile, "input");
    try {
        file = parseInputFile(text);
    } catch (const InputFileError& e) {
        throw app::CommandFailure(1, command + ": the input file " + o.inputFile + ": " + e.what());
    }
    if (!o.replayFile.empty() && file->summary.empty())
        throw app::CommandFailure(1, command + ": the replay " + o.inputFile +
                                         " holds no \"summary\" line: it is an input file, play it with --input");
    auto conflict = [&](const std::string& what) {
        throw app::CommandFailure(2, command + ": the input file " + o.inputFile + " plays " + what +
                                         "; leave the run's choice on the command line out or make it the same");
    };
    if (file->endless) {
        if ((o.levelGiven && !o.endless) || !o.layoutFile.empty()) conflict("the endless mode");
        o.endless = true;
    } else if (file->level) {
        if ((o.levelGiven && o.level != *file->level) || o.endless) conflict("level " + std::to_string(*file->level));
        o.level = *file->level;
    }
    if (!file->layoutFile.empty()) {
        // A file passed on by someone else never chooses which of this machine's files are read
        // (or quoted in an error): the player names the road's files, as the recording run did.
        if (o.layoutFile.empty())
            throw app::CommandFailure(2, command + ": the input file " + o.inputFile + " was played on the road of " +
                                             file->layoutFile + " and " + file->beatsFile +
                                             ": give those files with --layout and --beats to play it again");
        if (o.layoutFile != file->layoutFile || o.beatsFile != file->beatsFile) conflict("the road of " + file->layoutFile);
    }
    if (file->speed || file->fromFlag) {
        if ((o.fromFlag && o.fromFlag != file->fromFlag.value_or(0)) || (o.speed && o.speed != file->speed.value_or(1)))
            conflict("a practice run from flag " + std::to_string(file->fromFlag.value_or(0)) + " at speed " +
                     std::to_string(file->speed.value_or(1)).substr(0, 4));
        o.practice = true;
        o.fromFlag = file->fromFlag.value_or(0);
        o.speed = file->speed.value_or(1);
    }
}

// An endless run played again needs every song of the player's own it had, as it was kept.
void refuseWithoutItsSongs(const PlayOptions& o, const std::vector<std::string>& ids) {
    const import::MySongs songs(engine::paths::dataFolder());
    for (const std::string& id : ids)
        if (!songs.find(id))
            throw app::CommandFailure(1, std::string("beatsling play: ") + (o.replayFile.empty() ? "the input file " : "the replay ") +
                                             o.inputFile + " played your song \"" + id +
                                             "\", which is no longer in " + songs.folder() + "; the run cannot be played again");
}

// The run as a replay: its road, seed, the settings that changed its play, this program's
// version, its moves and the summary it printed.
InputFile replayOf(const PlayOptions& o, const RunResult& s, const std::string& summary) {
    InputFile file;
    if (o.endless)
        file.endless = true;
    else
        file.level = o.level;
    file.layoutFile = o.layoutFile;
    file.beatsFile = o.beatsFile;
    file.seed = s.seed;
    if (o.endless) file.mySongs = s.mySongs;
    if (o.practice) {
        file.speed = o.speed.value_or(1);
        file.fromFlag = o.fromFlag.value_or(0);
    }
    file.version = BEATSLING_VERSION;
    file.settings = playSettingsNow(engine::Settings::get());
    file.date = engine::localTimeText("%Y-%m-%dT%H:%M:%S");
    file.summary = summary;
    file.path = s.path;
    file.moves = s.moves;
    return file;
}

void recordInput(const PlayOptions& o, const InputFile& replay) {
    if (o.recordInputFile.empty()) return;
    std::ostringstream text;
    writeInputFile(text, replay);
    try {
        engine::files::writeWhole(o.recordInputFile, text.str());
    } catch (const engine::FileError& e) {
        throw app::CommandFailure(1, std::string("beatsling play: --record-input: ") + e.what());
    }
}

// Every run that ended (won or crashed) by a person's or the autopilot's moves goes on the
// shelf; one played from a file is that file's run again. A shelf that cannot be written costs
// the replay, not the run.
void keepReplay(const PlayOptions& o, const RunResult& s, const InputFile& replay) {
    // A window session of several runs (a retry, the menu) sums up its first: not a replay of one run.
    if (!o.keepsReplay || !o.inputFile.empty() || o.revive || s.levelSceneLoads != 1) return;
    if (s.outcome != RunOutcome::Won && s.outcome != RunOutcome::Crashed) return;
    try {
        ReplayShelf().keep(replay);
    } catch (const std::exception& e) {
        engine::log::warning(std::string("the run's replay was not kept: ") + e.what());
    }
}

std::string summaryText(const RunResult& s);

// The runs of a window session, each played again headless from its moves and kept as that
// replay. A run that started at a checkpoint flag outside practice is left out: an input file
// starts a level at its start unless it is practice. Gives the session's first run as played
// again, if it was.
std::optional<InputFile> keepWindowRuns(const PlayOptions& o, const RunResult& session) {
    std::unique_ptr<engine::Platform> headless = app::headlessPlatform();
    std::optional<InputFile> first;
    for (const SessionRun& played : session.sessionRuns) {
        const bool isFirst = &played == &session.sessionRuns.front();
        if (!played.ended || played.moves.empty() || (!played.practice && played.startFlag > 0)) continue;
        LevelRunOptions again;
        again.startup = false;
        again.level = played.level;
        again.endless = played.endless;
        again.autoplay = false;
        again.practice = played.practice;
        again.inputMoves = played.moves;
        again.replaying = true;
        again.seed = session.seed;
        if (!o.layoutFile.empty()) app::readAuthorRoad("beatsling play", o.layoutFile, o.beatsFile, again);
        RunResult r = runLevel(again, *headless);
        r.input = session.input;
        PlayOptions as = o;
        as.level = played.level;
        as.endless = played.endless;
        as.practice = played.practice.has_value();
        if (played.practice) {
            as.fromFlag = played.practice->fromFlag;
            as.speed = played.practice->speed;
        }
        InputFile replay = replayOf(as, r, summaryText(r));
        keepReplay(as, r, replay);
        if (isFirst) first = std::move(replay);
    }
    return first;
}

// The summary without what this machine measured of its own work (cpuMs, frameMs): what a
// replay of the run must print again.
nlohmann::json playedFigures(const std::string& summary) {
    nlohmann::json j = nlohmann::json::parse(summary, nullptr, false);
    if (j.is_object()) {
        j.erase("cpuMs");
        j.erase("frameMs");
    }
    return j;
}

// A replay that plays out differently here says so rather than pass for the run it was.
void checkReproduced(const PlayOptions& o, const InputFile& replay, const std::string& summary) {
    const nlohmann::json then = playedFigures(replay.summary), now = playedFigures(summary);
    if (then == now) return;
    std::string what;
    for (const char* key : {"result", "stars", "coins", "points", "songTime", "frames"})
        if (then.is_object() && now.is_object() && then.value(key, nlohmann::json()) != now.value(key, nlohmann::json())) {
            what = std::string(", ") + key + " " + then.value(key, nlohmann::json()).dump() + " then, " +
                   now.value(key, nlohmann::json()).dump() + " now";
            break;
        }
    throw app::CommandFailure(1, "beatsling play: the replay " + o.inputFile + " (recorded by beatsling " +
                                     (replay.version.empty() ? std::string("of no version") : replay.version) +
                                     ") cannot be reproduced by beatsling " + BEATSLING_VERSION +
                                     ": its run plays out differently here" + what);
}

std::string summaryText(const RunResult& s) {
    std::ostringstream text;
    rapidjson::OStreamWrapper out(text);
    Writer w(out);
    w.StartObject();
    w.Key("level");
    w.Int(s.level);
    w.Key("mode");
    w.String(s.mode.c_str());
    w.Key("result");
    w.String(outcomeName(s.outcome));
    w.Key("stars");
    w.Int(s.stars);
    w.Key("coins");
    w.Int(s.coins);
    w.Key("beats");
    w.Int(s.beats);
    w.Key("coinsOnTime");
    w.Int(s.coinsOnTime);
    w.Key("percent");
    w.Int(s.percent);
    w.Key("points");
    w.Int(s.points);
    figures(w, "beatErrorMs", {{"median", s.beatErrorMs.median}, {"p95", s.beatErrorMs.p95}, {"max", s.beatErrorMs.max}});
    w.Key("timing");
    w.StartObject();
    for (auto [key, n] : {std::pair{"within22", s.timing.within22}, std::pair{"within45", s.timing.within45},
                          std::pair{"within90", s.timing.within90}, std::pair{"early", s.timing.early},
                          std::pair{"late", s.timing.late}}) {
        w.Key(key);
        w.Int(n);
    }
    w.EndObject();
    w.Key("releases");
    w.StartObject();
    for (auto [key, n] : {std::pair{"count", s.releases.count}, std::pair{"perfect", s.releases.perfect},
                          std::pair{"great", s.releases.great}, std::pair{"good", s.releases.good},
                          std::pair{"early", s.releases.early}, std::pair{"late", s.releases.late}}) {
        w.Key(key);
        w.Int(n);
    }
    w.Key("medianMs");
    number(w, s.releases.medianMs);
    w.Key("p95Ms");
    number(w, s.releases.p95Ms);
    w.EndObject();
    w.Key("accuracy");
    number(w, s.accuracy);
    w.Key("combo");
    w.Int(s.combo);
    w.Key("assist");
    w.Bool(s.assist);
    w.Key("practice");
    w.Bool(s.practice);
    w.Key("input");
    w.String(s.input.c_str());
    w.Key("songTime");
    number(w, s.songTime);
    w.Key("frames");
    w.Uint64(s.frames);
    w.Key("cpuMs");
    number(w, s.cpuMs);
    figures(w, "frameMs", {{"median", s.frameMs.median}, {"p99", s.frameMs.p99}, {"max", s.frameMs.max}});
    w.EndObject();
    return text.str();
}

void printSummary(const std::string& summary) {
    std::cout << summary << '\n';
    std::cout.flush();
}

bool opensAsAPersonGetsIt(const PlayOptions& o) {
    return !o.levelGiven && !o.endless && !o.autoplay && !o.coach && o.layoutFile.empty() && o.inputFile.empty() &&
           o.recordInputFile.empty() && !o.practice;
}

// After the run: its replay written where asked and kept on the shelf; a replay checked against
// the run it was; the summary printed when someone is to read it.
int finishRun(const PlayOptions& o, const std::optional<InputFile>& file, RunResult result, bool print) {
    // A replay prints the summary its run printed: that run's hand, not "file".
    if (!o.replayFile.empty()) {
        nlohmann::json then = nlohmann::json::parse(file->summary, nullptr, false);
        if (then.is_object() && then.contains("input") && then["input"].is_string()) result.input = then["input"].get<std::string>();
    }
    const std::string summary = summaryText(result);
    if (!o.replayFile.empty()) checkReproduced(o, *file, summary);
    const InputFile replay = replayOf(o, result, summary);
    recordInput(o, replay);
    keepReplay(o, result, replay);
    if (print) printSummary(summary);
    return 0;
}

// A flag past the road's is the command line's fault (or the file's).
RunResult runPractising(const PlayOptions& o, const LevelRunOptions& run) {
    try {
        return runLevel(run);
    } catch (const PracticeError& e) {
        if (!o.inputFile.empty()) throw app::CommandFailure(1, "beatsling play: the input file " + o.inputFile + ": " + e.what());
        throw app::CommandFailure(2, "beatsling play: --from-flag " + std::to_string(o.fromFlag.value_or(0)) + ": " + e.what());
    }
}

int runPlay(PlayOptions o) {
    std::optional<InputFile> inputFile;
    if (!o.replayFile.empty()) {
        if (!o.inputFile.empty()) throw app::CommandFailure(2, "beatsling play: --replay and --input each play a run; give one");
        o.inputFile = o.replayFile;
    }
    if (!o.inputFile.empty()) {
        if (o.autoplay || o.coach)
            throw app::CommandFailure(2, std::string("beatsling play: ") + (o.replayFile.empty() ? "--input" : "--replay") +
                                             " plays the run; --autoplay and --coach cannot play it too");
        takeRunFromInputFile(o, inputFile);
    }
    // A record that cannot be written is told before the run, not after a whole level played.
    if (!o.recordInputFile.empty()) {
        std::error_code ec;
        const std::filesystem::path to(o.recordInputFile);
        const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
        if (std::filesystem::is_directory(to, ec))
            throw app::CommandFailure(1, "beatsling play: --record-input: cannot write " + o.recordInputFile + ": it is a folder");
        if (!std::filesystem::is_directory(folder, ec))
            throw app::CommandFailure(1, "beatsling play: --record-input: cannot write " + o.recordInputFile + ": no folder " +
                                             folder.string() + " to write it in");
    }
    // The file holds song times; a revive goes back on the song, so its moves could not be told apart.
    if (o.revive && (inputFile || !o.recordInputFile.empty()))
        throw app::CommandFailure(2, "beatsling play: --revive goes back on the song, which an input file cannot hold");
    if ((o.fromFlag || o.speed) && !o.practice)
        throw app::CommandFailure(2, "beatsling play: --from-flag and --speed choose a practice run: add --practice");
    if (o.practice && o.endless) throw app::CommandFailure(2, "beatsling play: the endless mode has no practice run");
    if (o.speed && *o.speed != 0.5 && *o.speed != 0.75 && *o.speed != 1.0)
        throw app::CommandFailure(2, "beatsling play: --speed must be 0.5, 0.75 or 1");
    LevelRunOptions run;
    run.level = o.level;
    if (o.practice) run.practice = LevelRunOptions::Practice{o.fromFlag.value_or(0), static_cast<float>(o.speed.value_or(1))};
    run.endless = o.endless;
    run.revive = o.revive;
    run.autoplay = o.autoplay;
    if (inputFile) {
        run.inputMoves = inputFile->moves;
        run.replaying = true;
        run.seed = inputFile->seed;
        // The player's songs the run had, and only those: songs added since would change its order.
        if (inputFile->endless) run.endlessSongs = inputFile->mySongs;
        // A run the limits cut off is replayed to the same frame.
        if (!o.replayFile.empty() && !o.frames && !o.seconds) {
            nlohmann::json then = nlohmann::json::parse(inputFile->summary, nullptr, false);
            if (then.is_object() && then.value("result", "") == "timeout" && then.contains("frames") &&
                then["frames"].is_number_unsigned())
                run.maxFrames = then["frames"].get<uint64_t>();
        }
    }
    if (o.frames) {
        if (*o.frames < 1) throw app::CommandFailure(2, "beatsling play: --frames must be at least 1");
        run.maxFrames = static_cast<uint64_t>(*o.frames);
    }
    if (o.seconds) {
        // Bounded, so it also fits the float the run keeps it in.
        if (!(*o.seconds > 0) || !(*o.seconds <= 1e6))
            throw app::CommandFailure(2, "beatsling play: --seconds must be a number of seconds above 0, at most 1e6");
        run.maxSongSeconds = static_cast<float>(*o.seconds);
    }
    if (!o.layoutFile.empty()) {
        app::readAuthorRoad("beatsling play", o.layoutFile, o.beatsFile, run);
    }
    engine::startup();
    run.startup = false;
    if (run.endlessSongs) refuseWithoutItsSongs(o, *run.endlessSongs);
    // The settings the recorded run played with, over the player's, for this run only.
    std::optional<PlaySettingsOverride> recordedSettings;
    if (inputFile) {
        recordedSettings.emplace(engine::Settings::get(), inputFile->settings);
        try {
            engine::Settings::get().check();
        } catch (const engine::SettingsError& e) {
            throw app::CommandFailure(1, "beatsling play: the input file " + o.inputFile + ": " + e.what());
        }
    }
    if (!o.replayFile.empty() && inputFile->version != BEATSLING_VERSION && !o.headless)
        std::cerr << "beatsling play: the replay " << o.inputFile << " was recorded by beatsling "
                  << (inputFile->version.empty() ? std::string("of no version") : inputFile->version)
                  << "; it is played headless first, to see that it plays out the same here\n";
    // Past the game's levels there is no song and no beat limit to play (and an author's road
    // would fill every level before it with a copy of its beats).
    if (!o.endless) {
        auto list = MusicDataList::load();
        const size_t levels = std::max<size_t>(list ? list->entries.size() : 0, 1);
        if (static_cast<size_t>(o.level) > levels)
            throw app::CommandFailure(2, "beatsling play: --level " + std::to_string(o.level) + ": the game has " +
                                             std::to_string(levels) + " levels");
    }
    // A test setting: start as fast as the ramp would have made the run after that many steps.
    run.speedStepsBeforeStart = static_cast<int>(engine::Settings::get().getInt("play.speedStepsBeforeStart"));
    if (!o.headless) {
        LevelRunOptions windowed = run;
        // A person plays on through retries until the window closes; the autopilot's run ends at
        // its result like a headless one.
        windowed.untilStopped = !o.autoplay && !inputFile;
        // A person who names no level gets the game as it starts: the loading screen, then the
        // menu (or level 1 on a first start). A named level, endless mode, an author's road and
        // the autopilot go straight to the run.
        if (opensAsAPersonGetsIt(o)) windowed.scene = scenes::kFirstScene;
        if (o.coach) app::coachOnStdout(windowed);
        // In the window each level scene with a best run kept gets its ghost (a replay shows its
        // own run alone).
        if (o.inputFile.empty()) windowed.onWorld = installGhost;
        std::string why;
        const bool unknownVersion = !o.replayFile.empty() && inputFile->version != BEATSLING_VERSION;
        if (unknownVersion) {
            // Only what plays out the same here is shown as the run it was.
            PlayOptions check = o;
            check.headless = true;
            finishRun(check, inputFile, runPractising(o, run), false);
        }
        if (std::optional<RunResult> s = app::playInWindow(windowed, why)) {
            // A window's frames are the display's, not the recorded ones: its replay is shown, not checked.
            PlayOptions shown = o;
            shown.replayFile.clear();
            // A window's frames came at the display's pace: each of its runs is kept as it plays
            // on equal frames, so that its replay plays it again exactly.
            if (o.inputFile.empty() && !o.revive) {
                // The run's file holds what its moves decide on equal frames, so that its replay
                // checks out: the display's frames (and its summary) are not the run's.
                if (std::optional<InputFile> first = keepWindowRuns(o, *s); first && !o.recordInputFile.empty()) {
                    recordInput(o, *first);
                    shown.recordInputFile.clear();
                }
            }
            shown.keepsReplay = false;  // kept above
            return finishRun(shown, inputFile, std::move(*s), o.autoplay || o.coach || inputFile);
        }
        // No display: nobody can play, so the autopilot does, headless.
        std::cerr << "beatsling: " << why << ": playing level " << o.level << (o.endless ? " (endless)" : "")
                  << (inputFile ? " headless from the input file\n" : " headless with the autopilot\n");
        if (!inputFile) run.autoplay = true;
    }
    return finishRun(o, inputFile, runPractising(o, run), true);
}

app::CommandRegistration registration([](CLI::App& root) {
    auto options = std::make_shared<PlayOptions>();
    CLI::App* cmd = root.add_subcommand("play", "Play a level in a window (headless: print the run summary as JSON)");
    auto* level = cmd->add_option("--level", options->level, "level number (default 1)")->check(CLI::Range(1, 1000000));
    auto* endless = cmd->add_flag("--endless", options->endless, "endless mode");
    level->excludes(endless);
    cmd->add_option("--input", options->inputFile, "play the run from an input file's moves instead of the pointer");
    cmd->add_option("--record-input", options->recordInputFile, "write the run's moves to an input file");
    cmd->add_option("--replay", options->replayFile, "play a kept replay again (headless: print its summary)");
    auto* practice = cmd->add_flag("--practice", options->practice, "a practice run: nothing it earns is kept");
    practice->excludes(endless);
    cmd->add_option("--from-flag", options->fromFlag, "practice from this flag (0: the start)")->check(CLI::Range(0, 1000000));
    cmd->add_option("--speed", options->speed, "practice at this speed: 0.5, 0.75 or 1");
    cmd->add_flag("--headless", options->headless, "run without a window and print the run summary");
    cmd->add_flag("--autoplay", options->autoplay, "the autopilot holds and releases");
    cmd->add_option("--frames", options->frames, "stop after this many frames");
    cmd->add_option("--seconds", options->seconds, "stop after this many seconds of song time");
    auto* layout = cmd->add_option("--layout", options->layoutFile, "a level layout text of your own");
    auto* beats = cmd->add_option("--beats", options->beatsFile, "its beat list: one beat time in seconds per line");
    layout->needs(beats);
    beats->needs(layout);
    cmd->add_flag("--revive", options->revive, "take the revive the result panel offers");
    // For driving the window from outside with real input events (xdotool): the autopilot's
    // presses and releases are printed, not made, and the summary follows when the window closes.
    cmd->add_flag("--coach", options->coach, "print the autopilot's moves for an outside driver instead of making them")
        ->group("");
    cmd->callback([options, level] {
        options->levelGiven = level->count() > 0;
        app::commandStatus() = runPlay(*options);
    });

    app::defaultCommand() = [] { return runPlay(PlayOptions{}); };
});

}  // namespace
