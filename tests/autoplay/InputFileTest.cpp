// The input file of a run: the reader takes what the format allows and refuses the rest with the
// line at fault; the autopilot's moves, written down and played back from the file, give the
// same run on several levels; and `play --record-input` / `--input` do the same from outside.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestDataFolder.h"
#include "autoplay/InputFile.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// The text mixes a full-line comment, a trailing comment, a blank line and one CRLF ending, none
// of which may disturb the values read. The round trip compares the two parsed forms and not the
// two texts, so how the writer lays out the file stays free.
TEST(InputFileReader, ReadsHeaderAndMovesAndWritesThemBackTheSame) {
    const std::string text =
        "beatsling-input 1\n"
        "# a comment line\n"
        "level 4   # trailing comment\n"
        "seed 17\n"
        "version 0.1.0\n"
        "\n"
        "press 0.000000\r\n"
        "release 0.000000\n"
        "press 1.250000\n"
        "release 1.716667\n";
    InputFile f = parseInputFile(text);
    ASSERT_TRUE(f.level);
    EXPECT_EQ(*f.level, 4);
    // A missing seed becomes 0 here and fails against 17, so no empty optional is read.
    EXPECT_EQ(f.seed.value_or(0), 17u);
    EXPECT_EQ(f.version, "0.1.0");
    // Fatal on a wrong count, because moves[3] is indexed right after.
    ASSERT_EQ(f.moves.size(), 4u);
    EXPECT_EQ(f.moves[3].kind, InputMove::Kind::Release);
    EXPECT_DOUBLE_EQ(f.moves[3].songTime, 1.716667);
    std::ostringstream out;
    writeInputFile(out, f);
    InputFile again = parseInputFile(out.str());
    // Exact equality is fair because the times above have no more than six decimals, such as
    // 1.716667, and so lose nothing when written to the microsecond.
    EXPECT_EQ(again.moves, f.moves);
    EXPECT_EQ(again.level, f.level);
    EXPECT_EQ(again.seed, f.seed);

    // The layout's name holds a space, so the value must run on to the end of the line. Both files
    // are named because a layout without beats is refused, as the "go together" case below checks.
    InputFile road = parseInputFile("beatsling-input 1\nlayout my road.txt\nbeats beats.txt\n");
    EXPECT_EQ(road.layoutFile, "my road.txt");
    EXPECT_EQ(road.beatsFile, "beats.txt");
    EXPECT_TRUE(parseInputFile("beatsling-input 1\nendless\n").endless);

    // An endless run's songs of the player's own, in their order, written back the same.
    InputFile mine = parseInputFile("beatsling-input 1\nendless\nmy-song late-shuffle\nmy-song rock-2\n");
    EXPECT_EQ(mine.mySongs, (std::vector<std::string>{"late-shuffle", "rock-2"}));
    std::ostringstream mineOut;
    writeInputFile(mineOut, mine);
    EXPECT_EQ(parseInputFile(mineOut.str()).mySongs, mine.mySongs);
}

// Runs a table of broken texts through the parser. Each must throw InputFileError carrying the
// expected line and a telling part of the message; an exception of another type is not caught here
// and fails the test.
TEST(InputFileReader, RefusesABrokenFileWithItsLineNumber) {
    struct Case {
        // A view with its own length, built with the sv suffix, because one case has a NUL inside:
        // a plain C string would end there and the parser would never see the rest.
        std::string_view text;
        size_t line;
        const char* says;
    };
    const Case cases[] = {
        {""sv, 1, "beatsling-input 1"},
        {"beatsling-input 2\n"sv, 1, "first line"},
        {"level 1\n"sv, 1, "first line"},
        {"beatsling-input 1\nlevel one\n"sv, 2, "level"},
        {"beatsling-input 1\nlevel 0\n"sv, 2, "level"},
        {"beatsling-input 1\nlevel 2\nlevel 3\n"sv, 3, "twice"},
        {"beatsling-input 1\nendless\nlevel 3\n"sv, 3, "twice"},
        {"beatsling-input 1\npress 1.0\nlevel 3\n"sv, 3, "after the moves"},
        {"beatsling-input 1\n\npress abc\n"sv, 3, "press"},
        {"beatsling-input 1\npress -1\n"sv, 2, "press"},
        {"beatsling-input 1\npress nan\n"sv, 2, "press"},
        {"beatsling-input 1\npress 1e400\n"sv, 2, "press"},
        {"beatsling-input 1\npress 1.5\nrelease 1.4\n"sv, 3, "out of order"},
        {"beatsling-input 1\npress 1.5\npress 1.6\n"sv, 3, "already down"},
        {"beatsling-input 1\nrelease 1.5\n"sv, 2, "pointer is up"},
        {"beatsling-input 1\njump 1.5\n"sv, 2, "unknown line"},
        {"beatsling-input 1\nlayout a.txt\n"sv, 2, "go together"},
        {"beatsling-input 1\nspeed 2\n"sv, 2, "speed"},
        {"beatsling-input 1\npress 1\0\n"sv, 2, "NUL"},
        {"beatsling-input 1\nsetting audio.coinSound false\n"sv, 2, "not a setting that changes play"},
        {"beatsling-input 1\nsetting physics.step fast\n"sv, 2, "physics.step"},
        {"beatsling-input 1\nsetting physics.step\n"sv, 2, "a key and a value"},
        {"beatsling-input 1\nsetting physics.step 0.02\nsetting physics.step 0.01\n"sv, 3, "twice"},
        {"beatsling-input 1\ndate yesterday\n"sv, 2, "YYYY-MM-DDTHH:MM:SS"},
        {"beatsling-input 1\nsummary won\n"sv, 2, "one JSON object"},
        {"beatsling-input 1\nendless\nmy-song ../prefs\n"sv, 3, "a song's id"},
        {"beatsling-input 1\nendless\nmy-song\n"sv, 3, "a song's id"},
        {"beatsling-input 1\nendless\nmy-song a\nmy-song a\n"sv, 4, "twice"},
        {"beatsling-input 1\nlevel 3\nmy-song a\n"sv, 3, "with \"endless\" only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        try {
            parseInputFile(c.text);
            // Reached when the parser accepted the text. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const InputFileError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(InputFileReader, RefusesAFilePastTheLineLimit) {
    std::string text = "beatsling-input 1\n";
    // Starts at 1 because the header is already the first line. With a limit of 3 it would add two
    // blank lines, making three in all; the last newline does not open another line.
    for (size_t i = 1; i < kMaxInputLines; ++i) text += "\n";
    EXPECT_NO_THROW(parseInputFile(text));  // exactly the limit
    // A comment holds no data but still counts as a line, so this text is one past the limit and
    // the error must name that line.
    text += "# one more\n";
    try {
        parseInputFile(text);
        ADD_FAILURE() << "read";
    } catch (const InputFileError& e) {
        EXPECT_EQ(e.line(), kMaxInputLines + 1);
    }
}

// Fixture for replays inside this process, with the log kept off stderr while a test runs. The
// data folder lasts for the whole test, so a pilot run and its replays use the same one.
class InputReplayTest : public ::testing::Test {
protected:
    InputReplayTest() { engine::log::setStderrEnabled(false); }
    ~InputReplayTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

// Everything the summary prints but the machine's own time.
void expectSameRun(const RunResult& a, const RunResult& b) {
    // Compared exactly, even the song time and the beat errors: a replay is meant to repeat the
    // run frame for frame, not to come close. The input field is left out because it differs by
    // design ("autopilot" against "file"), and so are the moves, which one caller changes on
    // purpose.
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.stars, b.stars);
    EXPECT_EQ(a.coins, b.coins);
    EXPECT_EQ(a.beats, b.beats);
    EXPECT_EQ(a.coinsOnTime, b.coinsOnTime);
    EXPECT_EQ(a.percent, b.percent);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.beatErrorMs.median, b.beatErrorMs.median);
    EXPECT_EQ(a.beatErrorMs.p95, b.beatErrorMs.p95);
    EXPECT_EQ(a.beatErrorMs.max, b.beatErrorMs.max);
    EXPECT_EQ(a.timing.within22, b.timing.within22);
    EXPECT_EQ(a.timing.within45, b.timing.within45);
    EXPECT_EQ(a.timing.within90, b.timing.within90);
    EXPECT_EQ(a.timing.early, b.timing.early);
    EXPECT_EQ(a.timing.late, b.timing.late);
    EXPECT_EQ(a.songTime, b.songTime);
    EXPECT_EQ(a.frames, b.frames);
    // The list coin by coin catches differences that could cancel out in the median, the maximum
    // or the counts above.
    EXPECT_EQ(a.coinErrorsMs, b.coinErrorsMs);
}

TEST_F(InputReplayTest, TheAutopilotsRunPlayedBackFromItsFileIsTheSameRun) {
    for (int level : {1, 6, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelRunOptions o;
        o.startup = false;
        o.level = level;
        RunResult pilot = runLevel(o);
        ASSERT_EQ(pilot.input, "autopilot");
        ASSERT_EQ(pilot.outcome, RunOutcome::Won);
        // Guards against an empty proof: with hardly any moves, two runs could match without the
        // replay having steered anything.
        ASSERT_GT(pilot.moves.size(), 10u);
        // Through the file's text, as a person's file would come.
        InputFile file;
        file.level = level;
        file.moves = pilot.moves;
        std::ostringstream text;
        writeInputFile(text, file);
        // Just the moves are taken from the parsed text; the level still comes from the options.
        // Setting inputMoves is what turns the next run from the autopilot to the file.
        o.inputMoves = parseInputFile(text.str()).moves;
        RunResult replay = runLevel(o);
        EXPECT_EQ(replay.input, "file");
        expectSameRun(pilot, replay);
        // The replay makes the file's moves again, to the file's microsecond.
        ASSERT_EQ(replay.moves.size(), o.inputMoves->size());
        for (size_t i = 0; i < replay.moves.size(); ++i) {
            EXPECT_EQ(replay.moves[i].kind, (*o.inputMoves)[i].kind) << i;
            EXPECT_NEAR(replay.moves[i].songTime, (*o.inputMoves)[i].songTime, 1e-6) << i;
        }
    }
}

TEST_F(InputReplayTest, AFileWithoutItsLastPressCrashesWhereTheAutopilotWouldHaveHeld) {
    LevelRunOptions o;
    o.startup = false;
    RunResult pilot = runLevel(o);
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    std::vector<InputMove> cut = pilot.moves;
    // The division binds before the mask, so about the first half is kept, rounded down to an even
    // count: 26 moves give 13, then 12, which is six press and release pairs. An odd count would
    // end on a press with no release.
    cut.resize(cut.size() / 2 & ~size_t{1});  // whole holds only
    o.inputMoves = cut;
    RunResult replay = runLevel(o);
    EXPECT_EQ(replay.outcome, RunOutcome::Crashed);
    EXPECT_LT(replay.coins, pilot.coins);
}

// The song stands until the start tap, so a file whose start tap carries another time (edited by
// hand, shifted, noise on every move) still starts the car on it, and the run goes on as recorded.
TEST_F(InputReplayTest, TheFirstPressStartsTheCarWhateverItsTime) {
    LevelRunOptions o;
    o.startup = false;
    RunResult pilot = runLevel(o);
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    // Moves 0, 1 and 2 are indexed below, so a shorter recording has to stop the test here.
    ASSERT_GT(pilot.moves.size(), 4u);
    ASSERT_EQ(pilot.moves[0].songTime, 0.0);
    // The cases are a tap of no length away from zero, a short tap slightly late, a press at its
    // recorded time with a late release, and a tap moved by whole seconds.
    struct Case {
        double press, release;
    } cases[] = {{0.5, 0.5}, {0.02, 0.04}, {0.0, 3.0}, {5.0, 7.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("start tap " + std::to_string(c.press) + " to " + std::to_string(c.release));
        std::vector<InputMove> moves = pilot.moves;
        moves[0].songTime = c.press;
        moves[1].songTime = c.release;
        // The start tap must still end before the next press, or the edited list would be out of
        // order. The latest release, 7.5, therefore needs the third move to come after 7.5 s of
        // song.
        ASSERT_LT(c.release, moves[2].songTime);
        o.inputMoves = moves;
        RunResult replay = runLevel(o);
        expectSameRun(pilot, replay);
    }
}

// Fixture that runs the built program as a child process in a temporary folder of its own, which
// is removed afterwards.
class InputFileCommandTest : public ::testing::Test {
protected:
    InputFileCommandTest() {
        std::string pattern = (fs::temp_directory_path() / "beatsling-input-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the folder's real name is known after
        // the call, and dir_ has to be set from pattern then.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir_ = pattern;
    }
    ~InputFileCommandTest() override {
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A file that cannot be opened gives an empty string, not an error.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the program through the shell, fills out and err with what it printed, and returns its
    // exit code, or -1 if the shell did not exit normally. The cd comes first, so relative names
    // in args, such as moves.txt, land in dir_. Calls within one test share the data folder, so
    // coins stored by one are seen by the next.
    int run(const std::string& args, std::string& out, std::string& err) const {
        std::string cmd = "cd '" + dir_.string() + "' && BEATSLING_DATA_FOLDER='" + (dir_ / "data").string() + "' '" +
                          BEATSLING_EXE + "' " + args + " >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        out = slurp(dir_ / "out.txt");
        err = slurp(dir_ / "err.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    fs::path dir_;
};

TEST_F(InputFileCommandTest, RecordedRunPlaysBackToTheSameSummaryAndABadFileIsRefused) {
    std::string out, err;
    ASSERT_EQ(run("play --headless --autoplay --level 2 --record-input moves.txt", out, err), 0) << err;
    // Parsing throws on other text, so standard output must hold the JSON summary alone.
    nlohmann::json pilot = nlohmann::json::parse(out);
    const std::string moves = slurp(dir_ / "moves.txt");
    // rfind with position 0 tests for a prefix. The recorded level line is what lets the next
    // command leave out --level.
    EXPECT_EQ(moves.rfind("beatsling-input 1\nlevel 2\n", 0), 0u) << moves;
    ASSERT_EQ(run("play --headless --input moves.txt", out, err), 0) << err;
    nlohmann::json replay = nlohmann::json::parse(out);
    EXPECT_EQ(pilot["input"], "autopilot");
    EXPECT_EQ(replay["input"], "file");
    // The two times depend on the machine and input names the source of the moves. With them gone,
    // the whole summaries can be compared, including any key added later.
    for (const char* key : {"cpuMs", "frameMs", "input"}) {
        pilot.erase(key);
        replay.erase(key);
    }
    EXPECT_EQ(pilot, replay);

    std::ofstream(dir_ / "bad.txt") << "beatsling-input 1\nlevel 2\npress 1.0\nrelease 0.5\n";
    EXPECT_EQ(run("play --headless --input bad.txt", out, err), 1);
    EXPECT_NE(err.find("bad.txt: line 4: a move out of order"), std::string::npos) << err;
    EXPECT_TRUE(out.empty()) << out;
    // The file was recorded on level 2, so asking for level 3 contradicts it. That is reported
    // with exit code 2, apart from the 1 given for a broken file.
    EXPECT_EQ(run("play --headless --level 3 --input moves.txt", out, err), 2);
    EXPECT_NE(err.find("plays level 2"), std::string::npos) << err;

    // A record that cannot be written is refused before the run: nothing is played (no coins
    // stored, no replay kept) only to be lost at the end.
    for (const char* to : {"no-such-folder/moves.txt", "."}) {
        // The first path lies in a folder that does not exist; the second is itself a folder and
        // so cannot be opened as a file.
        SCOPED_TRACE(to);
        // The balance is read before the refused command and compared after it, since the recorded
        // run above used the same data folder and the balance need not be zero.
        const int coinsBefore = nlohmann::json::parse(run("progress --json", out, err) == 0 ? out : "{}").value("coins", -1);
        EXPECT_EQ(run(std::string("play --headless --autoplay --level 4 --record-input ") + to, out, err), 1);
        EXPECT_NE(err.find(std::string("cannot write ") + to), std::string::npos) << err;
        EXPECT_TRUE(out.empty()) << out;
        ASSERT_EQ(run("progress --json", out, err), 0) << err;
        EXPECT_EQ(nlohmann::json::parse(out).value("coins", -1), coinsBefore) << out;
    }
}

}  // namespace
