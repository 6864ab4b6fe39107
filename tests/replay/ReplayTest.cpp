// Replays: every finished run is kept (the last ones and each level's best, bounded), a kept run
// plays again to the summary it printed, and one that plays out differently here says so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "autoplay/InputFile.h"
#include "replay/ReplayShelf.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "beatsling-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The summary as printed, less what this machine measured of its own work (cpuMs and frameMs,
// the last two fields).
std::string playedPart(const std::string& summary) {
    size_t cut = summary.find(",\"cpuMs\":");
    return cut == std::string::npos ? summary : summary.substr(0, cut);
}

InputFile runOf(std::optional<int> level, const std::string& date, const std::string& result, int coins,
                double accuracy) {
    InputFile f;
    if (level)
        f.level = level;
    else
        f.endless = true;
    f.version = "0.1.0";
    f.date = date;
    nlohmann::json s = {{"level", level.value_or(1)}, {"mode", level ? "level" : "endless"}, {"result", result},
                        {"stars", result == "won" ? 3 : 1}, {"coins", coins}, {"points", coins}, {"accuracy", accuracy}};
    f.summary = s.dump();
    f.moves = {{InputMove::Kind::Press, 0}, {InputMove::Kind::Release, 0}};
    return f;
}

std::string dateOf(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2027-01-03T10:%02d:%02d", n / 60, n % 60);
    return buf;
}

TEST(ReplayShelf, KeepsTheLastTwentyAndTheBestOfEachLevel) {
    TempFolder dir;
    ReplayShelf shelf((dir.path() / "replays").string());
    // Level 3 gets better, then worse; level 5 once; 25 runs in all.
    struct Run {
        std::optional<int> level;
        const char* result;
        int coins;
        double accuracy;
        bool becomesBest;
    };
    const Run table[] = {
        {3, "crashed", 10, 90, true},  {3, "crashed", 12, 50, true}, {3, "crashed", 12, 40, false},
        {3, "won", 5, 10, true},       {3, "crashed", 60, 99, false}, {5, "won", 50, 80, true},
        {3, "won", 5, 20, true},       {std::nullopt, "crashed", 40, 70, true},
        {std::nullopt, "crashed", 30, 99, false},
    };
    int n = 0;
    for (const Run& r : table) {
        SCOPED_TRACE(n);
        ReplayShelf::Kept kept = shelf.keep(runOf(r.level, dateOf(n++), r.result, r.coins, r.accuracy));
        EXPECT_EQ(kept.best, r.becomesBest);
        EXPECT_TRUE(fs::exists(kept.path));
    }
    // A practice run is kept, never a best.
    InputFile practice = runOf(5, dateOf(n++), "won", 99, 100);
    practice.speed = 0.75;
    EXPECT_FALSE(shelf.keep(practice).best);
    while (n < 25) shelf.keep(runOf(7, dateOf(n++), "crashed", 1, 0));
    // Two in one second get their own names.
    shelf.keep(runOf(7, dateOf(24), "crashed", 0, 0));

    std::vector<std::string> problems;
    std::vector<ShelvedReplay> kept = shelf.list(&problems);
    EXPECT_TRUE(problems.empty());
    size_t recent = 0;
    for (const ShelvedReplay& r : kept) recent += r.best ? 0 : 1;
    EXPECT_EQ(recent, kRecentReplays);
    // The oldest went first: the first kept is run 6 of 26 (dates 0..24, 24 twice).
    EXPECT_EQ(kept.front().date, dateOf(6));
    EXPECT_FALSE(kept.front().best);

    auto best = [&](std::optional<int> level) { return replayFigures(readReplay(*shelf.bestOf(level))); };
    EXPECT_EQ(best(3).result, "won");
    EXPECT_DOUBLE_EQ(best(3).accuracy, 20);
    EXPECT_EQ(best(5).coins, 50);
    EXPECT_EQ(best(std::nullopt).points, 40);
    EXPECT_EQ(best(7).coins, 1);
    EXPECT_FALSE(shelf.bestOf(9));

    // A damaged file is named and left out; the rest is listed.
    std::ofstream(dir.path() / "replays" / "best-level-3.replay") << "beatsling-input 1\nlevel x\n";
    problems.clear();
    EXPECT_EQ(shelf.list(&problems).size(), kept.size() - 1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("best-level-3.replay: line 2: level needs a whole number"), std::string::npos) << problems[0];
    EXPECT_EQ(problems[0].find("best-level-3.replay"), problems[0].rfind("best-level-3.replay")) << "named once: " << problems[0];
    // ...and the next run of that level takes its place as the best.
    EXPECT_TRUE(shelf.keep(runOf(3, dateOf(30), "crashed", 1, 0)).best);
}

// The names sort by the local clock; one set back (summer time ending) must not cost the run just
// played: it stays, and the oldest by name goes instead.
TEST(ReplayShelf, TheRunJustKeptStaysWhenTheClockWentBack) {
    TempFolder dir;
    ReplayShelf shelf((dir.path() / "replays").string());
    for (int n = 0; n < static_cast<int>(kRecentReplays); ++n) shelf.keep(runOf(7, dateOf(120 + n), "crashed", 1, 0));
    const ReplayShelf::Kept kept = shelf.keep(runOf(7, dateOf(0), "crashed", 2, 0));
    EXPECT_TRUE(fs::exists(kept.path));
    const std::vector<ShelvedReplay> listed = shelf.list();
    size_t recent = 0;
    for (const ShelvedReplay& r : listed) recent += r.best ? 0 : 1;
    EXPECT_EQ(recent, kRecentReplays);
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [](const ShelvedReplay& r) { return r.date == dateOf(120); }));
}

class ReplayCommandTest : public ::testing::Test {
protected:
    // `wrapper` runs the program (xvfb-run -a).
    int run(const std::string& args, std::string& out, std::string& err, const std::string& wrapper = "") const {
        std::string cmd = "cd '" + dir_.path().string() + "' && BEATSLING_DATA_FOLDER='" + (dir_.path() / "data").string() +
                          "' " + wrapper + " '" + BEATSLING_EXE + "' " + args + " >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        out = slurp(dir_.path() / "out.txt");
        err = slurp(dir_.path() / "err.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    fs::path at(const std::string& name) const { return dir_.path() / name; }
    TempFolder dir_;
};

TEST_F(ReplayCommandTest, EveryLevelAndThreeMinutesOfEndlessReplayToTheSameSummary) {
    std::vector<std::string> runs;
    for (int level = 1; level <= 12; ++level) runs.push_back("--level " + std::to_string(level));
    runs.push_back("--endless --seconds 180");
    for (const std::string& which : runs) {
        SCOPED_TRACE(which);
        std::string played, replayed, err;
        // Seeded, so that the endless run plays the same songs and roads at every run of the test;
        // the replay takes its seed from the file either way.
        ASSERT_EQ(run("play --headless --autoplay " + which + " --record-input run.replay", played, err, "BEATSLING_RANDOM_SEED=7"), 0)
            << err;
        ASSERT_EQ(run("play --headless --replay run.replay", replayed, err), 0) << err;
        EXPECT_EQ(playedPart(replayed), playedPart(played));
        EXPECT_NE(played.find("\"input\":\"autopilot\""), std::string::npos) << played;
    }
}

TEST_F(ReplayCommandTest, FinishedRunsAreKeptAndListedAndAReplayThatPlaysOutDifferentlySaysSo) {
    std::string out, err;
    ASSERT_EQ(run("play --headless --autoplay --level 1", out, err), 0) << err;
    const std::string summary = out;
    ASSERT_EQ(run("play --headless", out, err), 0) << err;  // nobody steers: crashed
    ASSERT_EQ(run("play --headless --autoplay --level 1 --seconds 5", out, err), 0) << err;  // a timeout is no finished run
    ASSERT_EQ(run("replays --json", out, err), 0) << err;
    nlohmann::json list = nlohmann::json::parse(out);
    ASSERT_EQ(list.size(), 3u) << out;  // the two runs, and level 1's best (the won one)
    EXPECT_EQ(list[0]["result"], "won");
    EXPECT_EQ(list[1]["result"], "crashed");
    EXPECT_EQ(list[2]["best"], true);
    EXPECT_EQ(list[2]["result"], "won");
    EXPECT_EQ(list[2]["coins"], nlohmann::json::parse(summary)["coins"]);
    EXPECT_EQ(list[0]["date"].get<std::string>().size(), 19u);

    const std::string best = list[2]["file"];
    ASSERT_EQ(run("play --headless --replay '" + best + "'", out, err), 0) << err;
    EXPECT_EQ(playedPart(out), playedPart(summary));

    // Another version's replay that plays out the same here plays; one that does not says so and
    // prints no summary.
    std::string text = slurp(best);
    std::string other = text;
    const size_t version = other.find("\nversion ") + 1;
    other.replace(version, other.find('\n', version) - version, "version 0.0.1");
    std::ofstream(at("other.replay")) << other;
    ASSERT_EQ(run("play --headless --replay other.replay", out, err), 0) << err;
    EXPECT_EQ(playedPart(out), playedPart(summary));
    std::string changed = other;
    size_t coins = changed.find("\"coins\":");
    changed.replace(coins, changed.find(',', coins) - coins, "\"coins\":3");
    std::ofstream(at("changed.replay")) << changed;
    EXPECT_EQ(run("play --headless --replay changed.replay", out, err), 1);
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_NE(err.find("changed.replay (recorded by beatsling 0.0.1) cannot be reproduced"), std::string::npos) << err;
    EXPECT_NE(err.find("coins 3 then"), std::string::npos) << err;

    // A plain input file is no replay; and a replay plays alone.
    std::ofstream(at("moves.txt")) << "beatsling-input 1\nlevel 1\n";
    EXPECT_EQ(run("play --headless --replay moves.txt", out, err), 1);
    EXPECT_NE(err.find("moves.txt holds no \"summary\" line"), std::string::npos) << err;
    EXPECT_EQ(run("play --headless --autoplay --replay other.replay", out, err), 2);
    // Replaying keeps nothing new.
    ASSERT_EQ(run("replays --json", out, err), 0) << err;
    EXPECT_EQ(nlohmann::json::parse(out).size(), 3u);
}

}  // namespace

namespace {

TEST_F(ReplayCommandTest, SyncReportPrintsEveryLineABugReportNeeds) {
    std::string out, err;
    ASSERT_EQ(run("sync-report --seconds 1", out, err), 0) << err;
    for (const char* key : {"device: ", "latencyMs: ", "mixingPeriodMs: ", "clockSeconds: ", "jitterP99Ms: ", "driftMs: ",
                            "audio.offsetMs: ", "deviceOffsetMs: ", "video.offsetMs: ", "releaseMediansMs: none yet"})
        EXPECT_NE(("\n" + out).find(std::string("\n") + key), std::string::npos) << key << " in\n" << out;
    EXPECT_EQ(out.rfind("device: ", 0), 0u) << out;
    EXPECT_EQ(run("sync-report --seconds 0", out, err), 2);
}

}  // namespace

namespace {

TEST_F(ReplayCommandTest, AWindowsRunIsKeptAsItPlaysOnEqualFramesSoItsReplayPlaysItAgain) {
    // A display of its own: on a shared one another test's window takes the focus, and the run
    // pauses (as it does when the player looks away).
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    std::ofstream(at("road.txt")) << "line, line, right, line, star, line, left, line, star, line, line, star, line\n";
    std::ofstream beats(at("beats.txt"));
    for (int i = 0; i < 30; ++i) beats << 2.0 + 0.5 * i << "\n";
    beats.close();
    std::string out, err;
    ASSERT_EQ(run("play --autoplay --layout road.txt --beats beats.txt", out, err, "timeout 120 xvfb-run -a"), 0) << err;
    ASSERT_EQ(run("replays --json", out, err), 0) << err;
    nlohmann::json list = nlohmann::json::parse(out);
    ASSERT_EQ(list.size(), 1u) << out;  // an author's road has no best
    EXPECT_EQ(list[0]["result"], "won");
    const std::string kept = list[0]["file"].get<std::string>();
    // The replay names its road's files; it is played only on files the player names too.
    EXPECT_EQ(run("play --headless --replay '" + kept + "'", out, err), 2);
    EXPECT_NE(err.find("give those files with --layout and --beats"), std::string::npos) << err;
    ASSERT_EQ(run("play --headless --replay '" + kept + "' --layout road.txt --beats beats.txt", out, err), 0) << err;
    EXPECT_EQ(nlohmann::json::parse(out)["result"], "won");
    EXPECT_EQ(nlohmann::json::parse(out)["input"], "autopilot");

    // The window's own record of the run is that replay too: the display's frames are not the
    // run's, so a file holding them could never be played again.
    ASSERT_EQ(run("play --autoplay --layout road.txt --beats beats.txt --record-input window.replay", out, err,
                  "timeout 120 xvfb-run -a"),
              0)
        << err;
    const std::string file = slurp(at("window.replay"));
    const size_t line = file.find("\nsummary ");
    ASSERT_NE(line, std::string::npos) << file;
    const std::string recorded = file.substr(line + 9, file.find('\n', line + 1) - line - 9);
    ASSERT_EQ(run("play --headless --replay window.replay --layout road.txt --beats beats.txt", out, err), 0) << err;
    EXPECT_EQ(playedPart(out), playedPart(recorded));
}

}  // namespace
