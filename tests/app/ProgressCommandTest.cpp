// `beatsling progress` over a store the test filled: the JSON form, the text form, and the reset
// that needs its confirmation.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TestDataFolder.h"
#include "engine/Files.h"
#include "common/TagsAndKeys.h"
#include "common/ProgressKeys.h"
#include "engine/DataFolderLock.h"
#include "engine/Files.h"

namespace {

// Runs the built program as a child process on the test's own data folder and compares its exit
// status, stdout and stderr with what the test put in the store. A test fills the store through
// `data`, then `run` closes it, launches the program and opens it again, so the same object can
// both prepare the store and look at it afterwards. `runOnly` leaves the store alone, for a test
// that has closed it and damaged its file. Each launch overwrites out.txt and err.txt in the data
// folder, so their text is read into the Outcome straight away.
struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgressCommand : public ::testing::Test {
protected:
    // The command alone: the test's store stays as it is (closed or not).
    Outcome runOnly(const std::string& args, const std::string& command = "progress") {
        // The shell splits `args` into words, so several options fit in one string, while the
        // paths are quoted. A program that hangs is ended by `timeout` after 60 seconds and then
        // gives status 124, which no test here expects.
        const std::string cmd = "cd '" + data.path().string() + "' && BEATSLING_DATA_FOLDER='" + data.path().string() +
                                "' timeout 60 '" + BEATSLING_EXE + "' " + command + " " + args + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: it is unpacked here, and -1 stands
        // for a shell that did not exit normally.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(data.path() / "out.txt"), slurp(data.path() / "err.txt")};
    }
    // The store is open again on return, so a test can go on with data.store() between runs.
    Outcome run(const std::string& args, const std::string& command = "progress") {
        data.store().close();  // the program opens the store itself
        Outcome o = runOnly(args, command);
        data.store().open(data.file(engine::PreferenceStore::kFileName));
        return o;
    }
    TestDataFolder data;
};

TEST_F(ProgressCommand, ShowsWhatTheStoreHoldsAndResetsOnlyWhenConfirmed) {
    auto& s = data.store();
    s.setInt(ProgressKeys::levelUnlock(1), 1);
    s.setInt(ProgressKeys::levelUnlock(7), 1);
    s.setInt(ProgressKeys::levelStars(1), 3);
    // Level 7 gets both this mark and a real song file below, while level 1 gets neither, so the
    // two level objects compared later differ in "downloaded".
    s.setInt(ProgressKeys::hasDownload(7), 1);
    std::filesystem::create_directory(data.path() / "songs");
    std::filesystem::copy_file(std::string(BEATSLING_SONG_COPIES) + "/level7.mp3", data.path() / "songs" / "level7.mp3");
    s.setInt(ProgressKeys::COIN_SAVE, 420);
    s.setInt(ProgressKeys::HIGH_SCORE, 77);
    s.setString(TagsAndKeys::CAR_DATA,
                R"({"listCarData":[{"id":0,"isOwn":true,"isActive":false},{"id":1,"isOwn":true,"isActive":true}]})");
    s.setString(ProgressKeys::DAILY_REWARD, "12/17/2024 00:00:00");
    s.setString(ProgressKeys::COUNTRY_OF_DEVICE, "NO");
    s.setInt(ProgressKeys::TUTORIAL_LOADED, 1);

    Outcome o = run("--json");
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json p = nlohmann::json::parse(o.out);
    // Level n sits at index n - 1, so looking at index 6 needs at least seven entries.
    ASSERT_GE(p["levels"].size(), 7u);
    EXPECT_EQ(p["levels"][0], nlohmann::json({{"level", 1}, {"unlocked", true}, {"stars", 3}, {"downloaded", false}}));
    EXPECT_EQ(p["levels"][6], nlohmann::json({{"level", 7}, {"unlocked", true}, {"stars", 0}, {"downloaded", true}}));
    // Nothing was stored for level 2: a missing key reads as locked.
    EXPECT_EQ(p["levels"][1]["unlocked"], false);
    EXPECT_EQ(p["coins"], 420);
    EXPECT_EQ(p["highScore"], 77);
    EXPECT_EQ(p["cars"], nlohmann::json::parse(R"([{"index":0,"owned":true,"active":false},{"index":1,"owned":true,"active":true}])"));
    EXPECT_EQ(p["dailyRewardDate"], "12/17/2024 00:00:00");
    EXPECT_EQ(p["country"], "NO");
    EXPECT_EQ(p["tutorialDone"], true);

    Outcome text = run("");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("coins: 420"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("car 1: owned, in use"), std::string::npos) << text.out;

    Outcome refused = run("--reset");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--yes"), std::string::npos);
    // Read through the reopened store, this shows that the refused reset left the coins in place.
    EXPECT_EQ(data.store().getInt(ProgressKeys::COIN_SAVE), 420);

    Outcome erased = run("--reset --yes");
    ASSERT_EQ(erased.status, 0) << erased.err;
    // Asking for the key tells an erased entry from one merely set to 0.
    EXPECT_FALSE(data.store().hasKey(ProgressKeys::COIN_SAVE));
    nlohmann::json fresh = nlohmann::json::parse(run("--json").out);
    EXPECT_EQ(fresh["coins"], 0);
    EXPECT_TRUE(fresh["cars"].empty());
    EXPECT_TRUE(fresh["dailyRewardDate"].is_null());
    EXPECT_TRUE(fresh["country"].is_null());
    EXPECT_EQ(fresh["tutorialDone"], false);
}

TEST_F(ProgressCommand, AnUnreadableCarRecordIsNamedAndTheRestShown) {
    // Text that is not JSON costs only the car list: the status stays 0, stderr names the record
    // and the coins are still shown.
    data.store().setString(TagsAndKeys::CAR_DATA, "{broken");
    data.store().setInt(ProgressKeys::COIN_SAVE, 5);
    Outcome o = run("--json");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("CarData"), std::string::npos) << o.err;
    nlohmann::json p = nlohmann::json::parse(o.out);
    EXPECT_EQ(p["coins"], 5);
    EXPECT_TRUE(p["cars"].empty());
}

// "downloaded" is what the menu sees: the download was stored and its copy decodes as sound, in
// the song folder or where songs were kept before it; a copy that does not decode is offered
// again by the menu, so it is not downloaded here either.
TEST_F(ProgressCommand, DownloadedMeansTheStoredDownloadStillPlays) {
    const std::string real = *engine::files::readWhole(std::string(BEATSLING_SONG_COPIES) + "/level3.mp3");
    std::filesystem::create_directory(data.path() / "songs");
    // "downloaded" needs both the stored mark and a copy that decodes. Levels 4 and 5 have the
    // mark but hold 5000 letters x and the first half of a song, level 6 has the mark and no file,
    // and level 8 has a whole song without the mark.
    struct Case {
        int level;
        bool stored;
        std::string where;  // empty: no copy
        std::string bytes;
        bool downloaded;
    } cases[] = {
        {2, true, "songs/level2.mp3", real, true},
        {3, true, "level3.mp3", real, true},  // from before the song folder
        {4, true, "songs/level4.mp3", std::string(5000, 'x'), false},
        {5, true, "songs/level5.mp3", real.substr(0, real.size() / 2), false},
        {6, true, "", "", false},
        {8, false, "songs/level8.mp3", real, false},
    };
    for (const Case& c : cases) {
        // For level 8 the key is left unset, not written as 0.
        if (c.stored) data.store().setInt(ProgressKeys::hasDownload(c.level), 1);
        if (!c.where.empty()) engine::files::writeWhole(data.file(c.where), c.bytes);
    }
    // One launch covers all the cases, since each uses a level of its own.
    Outcome o = run("--json");
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json p = nlohmann::json::parse(o.out);
    for (const Case& c : cases) EXPECT_EQ(p["levels"][c.level - 1]["downloaded"], c.downloaded) << "level " << c.level;
}

// While a game holds the data folder, a second game is turned away in one line with status 2,
// and so is a reset; a look at the progress still works.
TEST_F(ProgressCommand, RunsBesideAGameThatHoldsTheFolderWhileASecondGameIsTurnedAway) {
    data.store().setInt(ProgressKeys::COIN_SAVE, 7);
    engine::DataFolderLock game;
    // The test process itself plays the running game, which is why the message below names
    // getpid(). `run` closes the store but not this lock, so the lock alone turns the second game
    // away.
    game.acquire(data.path().string());
    Outcome second = run("--headless --seconds 1", "play");
    EXPECT_EQ(second.status, 2) << second.err;
    // The whole of stderr is compared, so any extra line fails the test.
    EXPECT_EQ(second.err, "beatsling: another copy of beatsling (process " + std::to_string(getpid()) +
                              ") is using the data folder " + data.path().string() +
                              "; close it first, or give this one another folder with BEATSLING_DATA_FOLDER\n");
    EXPECT_EQ(run("--reset --yes").status, 2);
    Outcome look = run("--json");
    ASSERT_EQ(look.status, 0) << look.err;
    EXPECT_EQ(nlohmann::json::parse(look.out)["coins"], 7);
}

// progress only reads: a damaged store is reported (status 1) and left exactly as it was; stored
// text is printed with its control bytes escaped.
TEST_F(ProgressCommand, ReportsADamagedStoreAndChangesNothing) {
    // The value holds a clear-screen and a set-title terminal sequence. A \x escape takes in every
    // hex digit that follows, so \x07 ends here only because N is not one.
    data.store().setString(ProgressKeys::COUNTRY_OF_DEVICE, "\x1b[2J\x1b]0;pwned\x07NO");
    Outcome shown = run("");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("country: \\x1b[2J\\x1b]0;pwned\\x07NO\n"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);

    const std::string path = data.file(engine::PreferenceStore::kFileName);
    // Closed before the file is overwritten, and left closed: from here on `runOnly` is needed,
    // since `run` would open the damaged file in the test itself.
    data.store().close();
    engine::files::writeWhole(path, std::string(8192, '\x07'));
    // Leaves out the two files the launch redirects into and the program's log, and sorts the
    // names because directory order is unspecified.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(data.path()))
            if (e.path().filename() != "out.txt" && e.path().filename() != "err.txt" &&
                e.path().filename() != "beatsling.log")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after the damage is done, so a backup or side file made by the command would show up
    // as a difference.
    const auto before = listing();
    Outcome o = runOnly("--json");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(path + " cannot be read"), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_EQ(engine::files::readWhole(path), std::string(8192, '\x07'));
    EXPECT_EQ(listing(), before);
}

}  // namespace
