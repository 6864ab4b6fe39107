// `beatsling play` as a level author or a script runs it: one JSON summary line on stdout, the
// limits, plain `beatsling` where no display can be opened, the window's autoplay, and the errors
// of bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program leaves: its exit status and the full text of both output streams.
// The status starts at -1, which cannot be mistaken for a real exit code, since those run from 0
// to 255.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// GoogleTest builds a new fixture for each test, so each test has its own scratch folder for input
// files, captured output and the program's data. Within one test that data stays from one run() to
// the next unless the test removes it.
class PlayCommandTest : public ::testing::Test {
protected:
    PlayCommandTest() {
        // mkdtemp replaces the six X's in place, so this string is first the template and then the
        // folder's path; that is why it must be a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "beatsling-play-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir_ = pattern;
    }
    ~PlayCommandTest() override {
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving a destructor would end the whole test process.
        fs::remove_all(dir_, ec);
    }

    std::string file(const std::string& name, const std::string& text) const {
        std::string path = (dir_ / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to the program.
        std::ofstream(path) << text;
        return path;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the program with its own data folder, nothing but the arguments given.
    // `env` comes first on the command line (e.g. "env -u DISPLAY").
    Outcome run(const std::string& args, const std::string& env = "") const {
        // The shell enters the scratch folder first, so out.txt and err.txt land there. The data
        // folder assignment follows `env` because an "env -u NAME" prefix takes it as its own
        // argument, while after a "NAME=value" prefix it is just one more assignment. Single
        // quotes keep paths with spaces whole; `args` goes in unquoted so the shell splits it into
        // words, and paths inside it need their own quotes.
        std::string cmd = "cd '" + dir_.string() + "' && " + env + " BEATSLING_DATA_FOLDER='" + (dir_ / "data").string() + "' '" +
                          BEATSLING_EXE + "' " + args + " >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        Outcome o;
        // std::system returns a wait status, not the exit code, so it has to be unpacked before it
        // can be compared with 0, 1 or 2. An abnormal end becomes -1 and fails all of those
        // comparisons.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = slurp(dir_ / "out.txt");
        o.err = slurp(dir_ / "err.txt");
        return o;
    }
    static nlohmann::json summaryOf(const Outcome& o) {
        // One line: the summary, nothing else on stdout.
        EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
        // The line count above does not stop the test; text that is not exactly one JSON value
        // makes parse throw, which GoogleTest reports as a failure.
        return nlohmann::json::parse(o.out);
    }

    fs::path dir_;
};

TEST_F(PlayCommandTest, HeadlessWithoutAutoplayCrashesAndPrintsTheSummary) {
    Outcome o = run("play --headless");
    // A crash is a result of the run, not a failure of the command, so the status is still 0.
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json s = summaryOf(o);
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["mode"], "level");
    EXPECT_EQ(s["result"], "crashed");
    EXPECT_EQ(s["stars"], 0);
    // Indexing a missing key on this non-const object adds a null, so an absent field fails the
    // type check under its own name instead of throwing. Counts must be integers; the error
    // figures and times below may be any number.
    for (const char* key : {"coins", "beats", "coinsOnTime", "percent", "points", "frames"})
        EXPECT_TRUE(s[key].is_number_integer()) << key;
    for (const char* key : {"median", "p95", "max"}) EXPECT_TRUE(s["beatErrorMs"][key].is_number()) << key;
    EXPECT_TRUE(s["songTime"].is_number());
    EXPECT_TRUE(s["cpuMs"].is_number());
}

TEST_F(PlayCommandTest, PlainBeatslingWithoutADisplaySaysItPlaysLevelOneHeadlessAndPrintsTheSummary) {
    // No runtime folder either (a bare login, a container): still the one line, nobody else's.
    Outcome o = run("", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR");
    ASSERT_EQ(o.status, 0) << o.err;
    // rfind from position 0 can match only at the very start, so this means "begins with". The
    // text between this part and the next one checked is left open.
    EXPECT_EQ(o.err.rfind("beatsling: no display", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(": playing level 1 headless with the autopilot\n"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    nlohmann::json s = summaryOf(o);
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["result"], "won");
    EXPECT_EQ(s["stars"], 3);
    // Each coin against its own beat: the windows nest, and a coin outside 22.5 ms is early or late.
    const auto& t = s["timing"];
    const int coins = s["coins"];
    EXPECT_GT(t["within22"].get<int>(), 0);
    EXPECT_LE(t["within22"].get<int>(), t["within45"].get<int>());
    EXPECT_LE(t["within45"].get<int>(), t["within90"].get<int>());
    EXPECT_LE(t["within90"].get<int>(), coins);
    // Early and late together are exactly the coins outside the narrowest window: with 40 coins
    // and 36 of them within it, the two must add up to 4.
    EXPECT_EQ(t["early"].get<int>() + t["late"].get<int>(), coins - t["within22"].get<int>());
}

TEST_F(PlayCommandTest, AutoplayInAWindowPrintsTheSummaryWithFrameTimes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
    Outcome o = run("play --autoplay --frames 30");
    ASSERT_EQ(o.status, 0) << o.err;
    // Falling back to a headless run would say so on stderr, so the word's absence shows that the
    // window was really used.
    EXPECT_EQ(o.err.find("headless"), std::string::npos) << o.err;
    nlohmann::json s = summaryOf(o);
    EXPECT_EQ(s["result"], "timeout");
    EXPECT_EQ(s["frames"], 30);
    const auto& f = s["frameMs"];
    // `f` is const, and indexing a const JSON value that is not an object throws; stopping here
    // shows the program's output instead.
    ASSERT_TRUE(f.is_object()) << o.out;
    EXPECT_GT(f["median"].get<double>(), 0);
    EXPECT_LE(f["median"].get<double>(), f["p99"].get<double>());
    EXPECT_LE(f["p99"].get<double>(), f["max"].get<double>());
}

TEST_F(PlayCommandTest, LimitsEndTheRunAsATimeout) {
    Outcome byFrames = run("play --headless --autoplay --frames 100");
    ASSERT_EQ(byFrames.status, 0) << byFrames.err;
    nlohmann::json f = summaryOf(byFrames);
    EXPECT_EQ(f["result"], "timeout");
    EXPECT_EQ(f["frames"], 100);

    Outcome bySong = run("play --headless --autoplay --endless --seconds 5");
    ASSERT_EQ(bySong.status, 0) << bySong.err;
    nlohmann::json t = summaryOf(bySong);
    EXPECT_EQ(t["mode"], "endless");
    EXPECT_EQ(t["result"], "timeout");
    // The limit counts song time, so the run may pass it by part of a frame; at 60 frames a second
    // that is under 0.017 s, well inside the 0.1 s allowed.
    EXPECT_GE(t["songTime"].get<double>(), 5.0);
    EXPECT_LT(t["songTime"].get<double>(), 5.1);
}

TEST_F(PlayCommandTest, AnAuthorsRoadPlaysFromItsFiles) {
    std::string layout = file("road.txt", "line, line, right, line, star, line, left, line, star, line, line, star, line\n");
    std::string beats;
    // Thirty beats half a second apart, from 2.0 s to 16.5 s, one to a line.
    for (int i = 0; i < 30; ++i) beats += std::to_string(2.0 + 0.5 * i) + "\n";
    Outcome o = run("play --headless --autoplay --layout '" + layout + "' --beats '" + file("beats.txt", beats) + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json s = summaryOf(o);
    EXPECT_EQ(s["result"], "won");
    EXPECT_EQ(s["beats"], 30);
    EXPECT_EQ(s["coinsOnTime"], s["coins"]);
}

TEST_F(PlayCommandTest, BadInputIsNamedAndNothingIsPrintedOnStdout) {
    std::string layout = file("road.txt", "line, line\n");
    // The files named in the table are written while it is being initialised, so they all exist
    // before the first run.
    struct Case {
        std::string args;
        // 2 is for arguments refused in themselves or in combination, 1 for a file that cannot be
        // read or whose contents are wrong.
        int status;
        std::string says;
    } cases[] = {
        {"play --headless --frames 0", 2, "--frames must be at least 1"},
        {"play --headless --seconds 0", 2, "--seconds must be"},
        {"play --headless --level 0", 2, "--level"},
        {"play --headless --level 2 --endless", 2, "excludes"},
        {"play --headless --layout '" + layout + "'", 2, "requires --beats"},
        {"play --headless --layout '" + (dir_ / "none.txt").string() + "' --beats '" + layout + "'", 1,
         "cannot read the layout file"},
        {"play --headless --layout '" + layout + "' --beats '" + file("b.txt", "1.0\nsoon\n") + "'", 1,
         "line 2: \"soon\" is not a beat time"},
        {"play --headless --layout '" + layout + "' --beats '" + file("c.txt", "2.0\n1.0\n") + "'", 1,
         "not ascending"},
        {"play --headless --layout '" + layout + "' --beats '" + file("d.txt", "\n") + "'", 1, "holds no beat times"},
        {"play --headless --layout '" + dir_.string() + "' --beats '" + file("e.txt", "1.0\n") + "'", 1, "is a folder"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
        // Only a telling part of the message is looked for, so the wording around it may change.
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << "\n" << o.err;
        EXPECT_TRUE(o.out.empty()) << c.args;
    }
}

// What a run leaves behind in the process must not reach the next run: runs one after another here,
// with nothing put back between them, print what each prints alone in a fresh program.
TEST_F(PlayCommandTest, RunsOneAfterAnotherInOneProcessEqualEachRunInAFreshProcess) {
    // One run in two forms: `run` for this process and `args` for a fresh one. They must describe
    // the same run, or the comparison fails for a reason that has nothing to do with leftovers.
    struct Case {
        LevelRunOptions run;
        std::string args;
        std::string seed = "";  // random.seed, for a run whose road is drawn (endless)
    };
    auto level = [](int n) {
        LevelRunOptions o;
        o.level = n;
        return o;
    };
    LevelRunOptions endless = level(1);
    endless.endless = true;
    endless.maxSongSeconds = 20;
    // An author's road plays its own beats and click track for level 1; the shipped level 1 after
    // it must have neither.
    const std::string road = "line, line, right, line, star, line, left, line, star, line, line, star, line\n";
    LevelRunOptions authored = level(1);
    authored.layoutText = road;
    std::string beats;
    for (int i = 0; i < 30; ++i) {
        // Steps of a half are exact in binary, so the float here and the text below give the same
        // beat: i = 29 is 16.5 in both.
        authored.beats.push_back(2.0f + 0.5f * static_cast<float>(i));
        beats += std::to_string(2.0 + 0.5 * i) + "\n";
    }
    // The order matters: the authored road comes straight before the shipped level 1, which would
    // show its beats if they stayed, and the endless run stands between two ordinary levels.
    const std::vector<Case> sequence = {
        {authored, "play --headless --autoplay --layout '" + file("road.txt", road) + "' --beats '" +
                       file("beats.txt", beats) + "'"},
        {level(1), "play --headless --autoplay --level 1"},
        {level(2), "play --headless --autoplay --level 2"},
        {level(5), "play --headless --autoplay --level 5"},
        {endless, "play --headless --autoplay --endless --seconds 20", "4"},
        {level(3), "play --headless --autoplay --level 3"},
    };
    // The tolerance is relative, with a floor for small values: 20 s may differ by 2e-6, while
    // anything up to 1 may differ by 1e-7.
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-7 * std::max(1.0, std::abs(b)); };

    engine::log::setStderrEnabled(false);
    TestDataFolder data;
    for (const Case& c : sequence) {
        SCOPED_TRACE(c.args);
        LevelRunOptions o = c.run;
        o.startup = false;  // the test's own data folder
        // Optional because only a case with a seed sets one; it is destroyed at the end of each
        // pass, so the setting's scope does not reach the next case.
        std::optional<ScopedSetting> seeded;
        if (!c.seed.empty()) seeded.emplace("random.seed", c.seed);
        RunResult here = runLevel(o);

        std::error_code ec;
        fs::remove_all(dir_ / "data", ec);  // the fresh program's store is as new as the run's start
        // The fresh program gets through its environment the same seed this process got through
        // the setting, so both draw the same endless road.
        Outcome alone = run(c.args, c.seed.empty() ? "" : "BEATSLING_RANDOM_SEED=" + c.seed);
        ASSERT_EQ(alone.status, 0) << alone.err;
        nlohmann::json s = summaryOf(alone);
        // Counts and names must match exactly; times and errors go through `near`, as the fresh
        // program's values come back through printed text.
        EXPECT_EQ(s["level"], here.level);
        EXPECT_EQ(s["mode"], here.mode);
        EXPECT_EQ(s["result"], outcomeName(here.outcome));
        EXPECT_EQ(s["stars"], here.stars);
        EXPECT_EQ(s["coins"], here.coins);
        EXPECT_EQ(s["beats"], here.beats);
        EXPECT_EQ(s["coinsOnTime"], here.coinsOnTime);
        EXPECT_EQ(s["percent"], here.percent);
        EXPECT_EQ(s["points"], here.points);
        EXPECT_EQ(s["frames"], here.frames);
        EXPECT_TRUE(near(s["songTime"].get<double>(), here.songTime)) << s["songTime"] << " vs " << here.songTime;
        for (auto [key, v] : {std::pair{"median", here.beatErrorMs.median}, std::pair{"p95", here.beatErrorMs.p95},
                              std::pair{"max", here.beatErrorMs.max}})
            EXPECT_TRUE(near(s["beatErrorMs"][key].get<double>(), v)) << key << ": " << s["beatErrorMs"][key] << " vs " << v;
        for (auto [key, n] : {std::pair{"within22", here.timing.within22}, std::pair{"within45", here.timing.within45},
                              std::pair{"within90", here.timing.within90}, std::pair{"early", here.timing.early},
                              std::pair{"late", here.timing.late}})
            EXPECT_EQ(s["timing"][key], n) << key;
    }
    engine::log::setStderrEnabled(true);
}

}  // namespace
