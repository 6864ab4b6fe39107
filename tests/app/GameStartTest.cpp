// The game as a person starts it in a window: `beatsling play` with no level opens the loading
// screen, which sends a first start into level 1 and every later start to the menu; a named level
// goes straight there. The terminal stays quiet: what the game logs goes to the data folder's
// beatsling.log, echoed on stderr only with --verbose.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err, log;  // log: what this start added to the data folder's beatsling.log
};

class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
        std::string pattern = (fs::temp_directory_path() / "beatsling-start-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // One start of the program on this test's data folder; a window run by nobody for `frames`.
    Outcome start(const std::string& args, const std::string& env = "") const {
        const fs::path log = dir_ / "data" / "beatsling.log";
        const size_t before = fs::exists(log) ? slurp(log).size() : 0;
        std::string cmd = "cd '" + dir_.string() + "' && " + env + " BEATSLING_DATA_FOLDER='" + (dir_ / "data").string() + "' '" +
                          BEATSLING_EXE + "' " + args + " >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        Outcome o;
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = slurp(dir_ / "out.txt");
        o.err = slurp(dir_ / "err.txt");
        o.log = slurp(log).substr(before);
        return o;
    }
    fs::path dir_;
};

// The loading screen hands over after about two seconds of its dots; 240 frames leave time for the
// next scene to open.
constexpr const char* kAPersonsStart = "play --frames 240";

TEST_F(GameStartTest, AFirstStartOpensLevelOneAndASecondStartOpensTheMenu) {
    Outcome first = start(kAPersonsStart);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.log.find("loading screen: opening Main"), std::string::npos) << first.log;

    Outcome second = start(kAPersonsStart);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.log.find("loading screen: opening Menu"), std::string::npos) << second.log;
    EXPECT_EQ(second.log.find("loading screen: opening Main"), std::string::npos) << second.log;
}

TEST_F(GameStartTest, ANamedLevelOrEndlessGoesStraightToTheRun) {
    for (const char* args : {"play --level 1 --frames 30", "play --endless --frames 30"}) {
        Outcome o = start(args);
        ASSERT_EQ(o.status, 0) << args << "\n" << o.err;
        EXPECT_EQ(o.log.find("loading screen"), std::string::npos) << args << "\n" << o.log;
        // The level scene opened: it is the one that marks the store.
        EXPECT_NE(o.log.find("tutorial = 1"), std::string::npos) << args << "\n" << o.log;
    }
}

TEST_F(GameStartTest, AWindowSessionPrintsNothingOnTheTerminalUnlessVerbose) {
    Outcome quiet = start(kAPersonsStart);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    // The debug lines are all in the log file, word for word.
    EXPECT_NE(quiet.log.find("info: play time = "), std::string::npos) << quiet.log;

    Outcome verbose = start("--verbose play --level 1 --frames 30");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("tutorial = 1\n"), std::string::npos) << verbose.err;
    Outcome after = start("play --level 1 --frames 30 --verbose");
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_NE(after.err.find("tutorial = 1\n"), std::string::npos) << after.err;
}

// Through ALSA, on a machine with no sound card, each try to open one (at the start, then about
// once a second) had ALSA and the sound library print a dozen lines: the game's one line says so
// instead (where a card exists, nothing at all is printed).
TEST_F(GameStartTest, WithoutASoundDeviceTheGameSaysSoOnce) {
    Outcome o = start("play --level 1 --frames 240", "env ALSOFT_DRIVERS=alsa");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.err.empty() || o.err == "No sound device opened: the game runs in time without sound\n") << o.err;
}

}  // namespace
