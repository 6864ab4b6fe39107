// `beatsling progress [--json] | --reset --yes`: what the preference store holds for the player,
// read only (levels unlocked, stars, downloads, coins, cars, the daily reward's date, high score,
// country, whether the level scene was ever opened), or the store erased to start over.
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/Command.h"
#include "common/TagsAndKeys.h"
#include "economy/CarData.h"
#include "engine/Settings.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/QuotedText.h"
#include "engine/Startup.h"
#include "common/ProgressKeys.h"
#include "music/SongDownloadFolder.h"
#include "frontend/SongFileName.h"
#include "track/SongInfoList.h"

namespace {

// CLI11 writes straight into these fields. The parser itself refuses --json with --reset; that
// --reset and --yes come together is checked in progress().
struct ProgressOptions {
    bool json = false;
    bool reset = false;
    bool yes = false;
};

// One row of the level table. read() fills it by position, so the field order matters: swapping
// the two bools would still compile and would exchange the unlocked and downloaded columns.
struct Level {
    int level;
    bool unlocked;
    int64_t stars;
    bool downloaded;
};

// What read() found, apart from how it is shown: printJson and printText both work from this and
// do not touch the store.
struct Progress {
    std::vector<Level> levels;
    int64_t coins = 0, highScore = 0;
    std::vector<CarData> cars;
    // Set when a stored car record exists but does not parse; cars is then empty. With no record
    // at all, both stay empty.
    std::optional<std::string> carRecordProblem;
    std::optional<std::string> dailyRewardDate, country;
    bool tutorialDone = false;
};

// Empty stored text counts as nothing stored, so JSON shows null and the table shows "never" or
// "unknown" instead of a blank.
std::optional<std::string> nonEmpty(std::string s) {
    if (s.empty()) return std::nullopt;
    return s;
}

// Downloaded as the menu sees it: the download was stored and its copy still decodes as sound
// (a copy that does not is offered for download again).
bool downloadPlays(const SongInfo& song) {
    // A link that yields no file name counts as not downloaded; the && also keeps the empty
    // optional from being dereferenced.
    const auto name = song_file_name::FromLink(song.link);
    return name && song_download_folder::playable(*name);
}

// Collects the snapshot with hasKey and getters alone, which is what lets it run under the
// ReadOnly startup that progress() chooses.
Progress read() {
    engine::PreferenceStore& store = engine::PreferenceStore::get();
    Progress p;
    auto songs = SongInfoList::load(engine::Settings::get());
    // The song list decides how many rows there are, not the stored keys. If the list does not
    // load there are no level rows, and coins, cars and the rest are still read.
    const int levels = songs ? static_cast<int>(songs->songInfos.size()) : 0;
    // Levels count from 1: with 3 songs n runs 1, 2, 3, so forLevel(n) stays within the list.
    // Unlocked means that the key exists, whatever its value. The download key is tested first, so
    // the song file is looked at just for levels that have one.
    for (int n = 1; n <= levels; ++n)
        p.levels.push_back({n, store.hasKey(ProgressKeys::levelUnlock(n)), store.getInt(ProgressKeys::levelStars(n)),
                            store.hasKey(ProgressKeys::hasDownload(n)) && downloadPlays(*songs->forLevel(n))});
    p.coins = store.getInt(ProgressKeys::COIN_SAVE);
    p.highScore = store.getInt(ProgressKeys::HIGH_SCORE);
    const std::string record = store.getString(ProgressKeys::CAR_DATA);
    // No record is an ordinary state and leaves no problem behind; a record that fails to parse
    // keeps the parser's reason in carRecordProblem.
    if (!record.empty()) {
        std::string why;
        if (auto cars = ListCarData::FromJson(record, &why))
            p.cars = cars->listCarData;
        else
            p.carRecordProblem = "the stored car record (" + std::string(ProgressKeys::CAR_DATA) + ") cannot be read: " + why;
    }
    p.dailyRewardDate = nonEmpty(store.getString(ProgressKeys::DAILY_REWARD));
    p.country = nonEmpty(store.getString(ProgressKeys::COUNTRY_OF_DEVICE));
    // The key's presence is the answer; its value is not read.
    p.tutorialDone = store.hasKey(ProgressKeys::TUTORIAL_LOADED);
    return p;
}

// Streams one object to stdout without building a document first, so the calls have to follow the
// nesting of the output. Absent values are written as null, so a reader finds the same top-level
// keys each time.
void printJson(const Progress& p) {
    rapidjson::OStreamWrapper out(std::cout);
    rapidjson::Writer<rapidjson::OStreamWrapper> w(out);
    // Writes the value for the key just written. The length is passed along, so stored text
    // containing a NUL character is not cut there.
    auto text = [&w](const std::optional<std::string>& s) {
        if (s)
            w.String(s->c_str(), static_cast<rapidjson::SizeType>(s->size()));
        else
            w.Null();
    };
    w.StartObject();
    w.Key("levels");
    w.StartArray();
    for (const Level& l : p.levels) {
        w.StartObject();
        w.Key("level");
        w.Int(l.level);
        w.Key("unlocked");
        w.Bool(l.unlocked);
        w.Key("stars");
        w.Int64(l.stars);
        w.Key("downloaded");
        w.Bool(l.downloaded);
        w.EndObject();
    }
    w.EndArray();
    w.Key("coins");
    w.Int64(p.coins);
    w.Key("highScore");
    w.Int64(p.highScore);
    w.Key("cars");
    w.StartArray();
    // The index counts from 0, like the "car 0" lines of printText.
    for (size_t i = 0; i < p.cars.size(); ++i) {
        w.StartObject();
        w.Key("index");
        w.Uint64(i);
        w.Key("owned");
        w.Bool(p.cars[i].isOwn);
        w.Key("active");
        w.Bool(p.cars[i].isActive);
        w.EndObject();
    }
    w.EndArray();
    w.Key("dailyRewardDate");
    text(p.dailyRewardDate);
    w.Key("country");
    text(p.country);
    w.Key("tutorialDone");
    w.Bool(p.tutorialDone);
    w.EndObject();
    std::cout << std::endl;
}

// The widths 7, 10 and 7 are the header words plus two spaces ("level" 5 + 2, "unlocked" 8 + 2,
// "stars" 5 + 2); change the header and the widths together. setw holds for one output, hence its
// repetition.
void printText(const Progress& p) {
    std::cout << "level  unlocked  stars  downloaded\n";
    for (const Level& l : p.levels)
        std::cout << std::left << std::setw(7) << l.level << std::setw(10) << (l.unlocked ? "yes" : "no")
                  << std::setw(7) << l.stars << (l.downloaded ? "yes" : "no") << "\n";
    // Line breaks come before each following item, not after, so "cars:" stays open either for "
    // none stored" or for the car lines.
    std::cout << "coins: " << p.coins << "\nhigh score: " << p.highScore << "\ncars:";
    if (p.cars.empty()) std::cout << " none stored";
    for (size_t i = 0; i < p.cars.size(); ++i)
        std::cout << "\n  car " << i << ": " << (p.cars[i].isOwn ? "owned" : "not owned")
                  << (p.cars[i].isActive ? ", in use" : "");
    // Stored text is outside input (another program may have written the store): escaped.
    std::cout << "\ndaily reward claimed: " << engine::escapedControls(p.dailyRewardDate.value_or("never"))
              << "\ncountry: " << engine::escapedControls(p.country.value_or("unknown")) << "\nlevel scene opened: " << (p.tutorialDone ? "yes" : "no") << "\n";
}

// Erases by deleting the store's files, not key by key. progress() calls it after an Owner startup
// and once --yes has been seen.
int reset() {
    engine::PreferenceStore& store = engine::PreferenceStore::get();
    // A store that reports no path falls back to the standard file in the data folder, so there is
    // a name to remove in either case.
    const std::string file = store.filePath().empty() ? engine::paths::dataFile(engine::PreferenceStore::kFileName)
                                                      : store.filePath();
    // Closed before the removal, so this process is done with the files when they go.
    store.close();
    std::error_code ec;
    // The empty suffix is the store itself; the other two are SQLite's write-ahead log and shared
    // memory files, which belong to it and must not outlive it. A file that does not exist is no
    // error to remove(), so a reset with nothing stored succeeds too.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file + suffix, ec);
        if (ec) throw app::CommandFailure(1, "beatsling progress: cannot remove " + file + suffix + ": " + ec.message());
    }
    std::cerr << "progress erased: " << file << " (downloaded songs stay in the data folder)\n";
    return 0;
}

// Checks the options before startup, so a wrong command line ends with status 2 before the store
// is opened. A car record that cannot be read is a warning: the rest is printed and the status is
// 0.
int progress(const ProgressOptions& o) {
    if (o.reset && !o.yes)
        throw app::CommandFailure(2, "beatsling progress --reset erases every level, star, coin and car: add --yes to do it");
    if (o.yes && !o.reset) throw app::CommandFailure(2, "beatsling progress: --yes goes with --reset");
    // Only --reset writes; a look at the progress changes nothing and runs beside a game.
    engine::startup(o.reset ? engine::StartupMode::Owner : engine::StartupMode::ReadOnly);
    if (o.reset) return reset();
    Progress p = read();
    // On stderr, so that stdout under --json remains one parseable object.
    if (p.carRecordProblem) std::cerr << "beatsling progress: " << *p.carRecordProblem << "\n";
    if (o.json)
        printJson(p);
    else
        printText(p);
    return 0;
}

// The flags are bound to fields of *options and written when the command line is parsed, after
// this lambda has returned. The callback's copy of the shared pointer keeps them alive until then.
app::CommandRegistration registration([](CLI::App& root) {
    auto options = std::make_shared<ProgressOptions>();
    CLI::App* cmd = root.add_subcommand("progress", "Show what the game has stored for the player, or erase it");
    auto* json = cmd->add_flag("--json", options->json, "print it as JSON");
    auto* reset = cmd->add_flag("--reset", options->reset, "erase the stored progress (with --yes)");
    cmd->add_flag("--yes", options->yes, "confirm --reset");
    json->excludes(reset);
    cmd->callback([options] { app::commandStatus() = progress(*options); });
});

}  // namespace
