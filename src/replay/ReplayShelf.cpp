/*
 * Keeps runs as text files in one folder and uses the file names as the index: recent runs are
 * named by date, bests by level or as endless. keep checks a replay, writes it as a recent run,
 * copies it over the best if it beats that, then trims the old recent ones. Readers go through
 * readReplay and then replayFigures, whose exceptions keep and list catch, so one bad file does
 * not stop them. The object holds only the folder path, and each call looks at the disk afresh.
 */
#include "replay/ReplayShelf.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecentPrefix = "run-";
constexpr const char* kBestPrefix = "best-";
constexpr const char* kExtension = ".replay";

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// "2027-01-03T09:30:05" -> "20270103-093005"
std::string compactDate(const std::string& date) {
    std::string out;
    for (char c : date)
        if (c >= '0' && c <= '9') out += c;
    // Anything but fourteen digits, such as a date with fractions of a second, gets the zero stem.
    // That sorts before real dates, so such runs are the first to be trimmed later.
    return out.size() == 14 ? out.substr(0, 8) + "-" + out.substr(8) : "00000000-000000";
}

std::string textOf(const InputFile& replay) {
    std::ostringstream text;
    writeInputFile(text, replay);
    return text.str();
}

}  // namespace

ReplayFigures replayFigures(const InputFile& replay) {
    if (replay.summary.empty()) throw std::runtime_error("no \"summary\" line: not a replay the game kept");
    // With exceptions off, bad JSON yields a discarded value, which is_object rejects below, so it
    // ends in the same error as a summary without result or mode.
    nlohmann::json s = nlohmann::json::parse(replay.summary, nullptr, false);
    if (!s.is_object() || !s.contains("result") || !s["result"].is_string() || !s.contains("mode") ||
        !s["mode"].is_string())
        throw std::runtime_error("its \"summary\" line is not a run summary");
    ReplayFigures f;
    f.mode = s["mode"].get<std::string>();
    f.result = s["result"].get<std::string>();
    // A figure that is missing or not stored as an integer, 3.0 included, counts as 0 instead of
    // rejecting the replay.
    auto whole = [&](const char* key) { return s.contains(key) && s[key].is_number_integer() ? s[key].get<int>() : 0; };
    f.stars = whole("stars");
    f.coins = whole("coins");
    f.points = whole("points");
    f.accuracy = s.contains("accuracy") && s["accuracy"].is_number() ? s["accuracy"].get<double>() : 0;
    f.practice = replay.speed.has_value() || replay.fromFlag.has_value() ||
                 (s.contains("practice") && s["practice"].is_boolean() && s["practice"].get<bool>());
    f.authorRoad = !replay.layoutFile.empty();
    // The replay's own level goes before the summary's; with neither it is 0.
    if (!replay.endless) f.level = replay.level.value_or(whole("level"));
    return f;
}

// A strict order: a full tie returns false, so the best already kept stays. Only a's mode is
// looked at, so both runs should be of one mode. Outside endless a win beats a loss whatever the
// stars, then stars, coins and accuracy decide in turn.
bool betterRun(const ReplayFigures& a, const ReplayFigures& b) {
    if (a.mode == "endless") {
        if (a.points != b.points) return a.points > b.points;
        return a.accuracy > b.accuracy;
    }
    const bool aWon = a.result == "won", bWon = b.result == "won";
    if (aWon != bWon) return aWon;
    if (a.stars != b.stars) return a.stars > b.stars;
    if (a.coins != b.coins) return a.coins > b.coins;
    return a.accuracy > b.accuracy;
}

// Turns a missing file, a read error and a parse error alike into std::runtime_error, so callers
// need to catch only one kind.
InputFile readReplay(const std::string& path) {
    std::optional<std::string> text;
    try {
        text = engine::files::readWhole(path, kMaxReplayBytes);
    } catch (const engine::FileError& e) {
        throw std::runtime_error(e.what());
    }
    if (!text) throw std::runtime_error(path + ": no such file");
    try {
        return parseInputFile(*text);
    } catch (const InputFileError& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

ReplayShelf::ReplayShelf() : folder_(engine::paths::dataFile("replays")) {}

std::string ReplayShelf::bestName(std::optional<int> level) {
    return std::string(kBestPrefix) + (level ? "level-" + std::to_string(*level) : std::string("endless")) + kExtension;
}

std::vector<std::string> ReplayShelf::namesStartingWith(const char* prefix) const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder_, ec), end;
    size_t seen = 0;
    // The error_code forms make a missing folder an empty list, not an exception. The limit counts
    // every entry, matching or not, which bounds the work in a crowded folder.
    for (; !ec && it != end && seen < kMaxShelfEntries; it.increment(ec), ++seen) {
        std::string name = it->path().filename().string();
        if (startsWith(name, prefix) && endsWith(name, kExtension) && it->is_regular_file(ec)) names.push_back(name);
    }
    // The recent runs' names start with when the run was played, so their order is the runs' order.
    std::sort(names.begin(), names.end());
    return names;
}

ReplayShelf::Kept ReplayShelf::keep(const InputFile& replay) {
    // Comes first because it throws on a replay without a proper summary, before anything touches
    // the disk.
    const ReplayFigures figures = replayFigures(replay);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) throw engine::FileError("cannot make the replay folder " + folder_ + ": " + ec.message());
    const std::string text = textOf(replay);
    // Only what reads back is kept (moves in order, a header the reader takes).
    try {
        (void)parseInputFile(text);
    } catch (const InputFileError& e) {
        throw std::runtime_error(std::string("the replay would not read back: ") + e.what());
    }

    Kept kept;
    const std::string stem = std::string(kRecentPrefix) + compactDate(replay.date) + "-";
    // Takes the first free number from 00 to 99, so runs with the same second do not overwrite
    // each other: the second one gets 01.
    for (int n = 0; n < 100 && kept.path.empty(); ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", n);
        std::string path = folder_ + "/" + stem + number + kExtension;
        if (!engine::files::exists(path)) kept.path = path;
    }
    if (kept.path.empty()) throw engine::FileError("more than 100 replays kept for the second of " + replay.date + " in " + folder_);
    engine::files::writeWhole(kept.path, text);

    if (!figures.practice && !figures.authorRoad) {
        const std::string bestPath = folder_ + "/" + bestName(figures.level);
        // Stays true when there is no best yet, and also when reading it throws before the
        // assignment.
        bool beats = true;
        try {
            if (engine::files::exists(bestPath)) beats = betterRun(figures, replayFigures(readReplay(bestPath)));
        } catch (const std::exception& e) {
            // A best that cannot be read is no best: the new run takes its place.
            engine::log::warning(std::string("replaced the best replay that could not be read: ") + e.what());
        }
        if (beats) {
            // A full copy under its own name, so trimming the recent runs cannot take the best
            // away.
            engine::files::writeWhole(bestPath, text);
            kept.best = true;
        }
    }

    // The run just kept stays, wherever its name sorts: a clock set back (summer time ending) names
    // it before the runs played in the hour before.
    std::vector<std::string> names = namesStartingWith(kRecentPrefix);
    names.erase(std::remove(names.begin(), names.end(), fs::path(kept.path).filename().string()), names.end());
    // names is sorted oldest first and lacks the new run, so kRecentReplays - 1 others may stay.
    // With a limit of 3 and five others, indexes 0 to 2 go, leaving two and the new one. The sum
    // on the left avoids an unsigned subtraction that would wrap when there are few names. A
    // failed removal is ignored.
    for (size_t i = 0; i + kRecentReplays - 1 < names.size(); ++i) fs::remove(folder_ + "/" + names[i], ec);
    return kept;
}

std::vector<ShelvedReplay> ReplayShelf::list(std::vector<std::string>* problems) const {
    std::vector<std::string> names = namesStartingWith(kRecentPrefix);
    const std::vector<std::string> bests = namesStartingWith(kBestPrefix);
    std::vector<ShelvedReplay> out;
    auto add = [&](const std::string& name, bool best) {
        ShelvedReplay r;
        r.path = folder_ + "/" + name;
        r.fileName = name;
        r.best = best;
        try {
            InputFile replay = readReplay(r.path);
            r.figures = replayFigures(replay);
            r.date = replay.date;
        } catch (const std::exception& e) {
            // A read or parse error names the file already; a summary that is no run's does not.
            const std::string why = e.what();
            if (problems) problems->push_back(why.find(r.path) == std::string::npos ? r.path + ": " + why : why);
            return;
        }
        out.push_back(std::move(r));
    };
    // Recent runs come first, oldest to newest, then the bests; a run kept as both is listed
    // twice.
    for (const std::string& name : names) add(name, false);
    for (const std::string& name : bests) add(name, true);
    return out;
}

// Tests only that the file exists; reading it can still throw, so the caller has to handle that.
std::optional<std::string> ReplayShelf::bestOf(std::optional<int> level) const {
    std::string path = folder_ + "/" + bestName(level);
    if (!engine::files::exists(path)) return std::nullopt;
    return path;
}
