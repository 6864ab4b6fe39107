// `beatsling import`: a song of known beats made into a level kept in the data folder, with its
// summary; a bad file refused in one line, nothing kept; the autopilot's check pays the player
// nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "import/BeatSongFixture.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ImportCommand : public ::testing::Test {
protected:
    Outcome run(const std::string& command) {
        const std::string cmd = "cd '" + work.path().string() + "' && BEATSLING_DATA_FOLDER='" + data.path().string() +
                                "' timeout 120 '" + BEATSLING_EXE + "' " + command + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(work.path() / "out.txt"), slurp(work.path() / "err.txt")};
    }
    TempFolder work, data;
};

TEST_F(ImportCommand, KeepsASongAndPrintsWhatItFound) {
    beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::fourOnTheFloor);
    r.seconds = 40;
    const std::vector<double> truth = renderBeatSong(r, work.file("club.ogg"));
    const Outcome o = run("import club.ogg --title 'Club Night' --artist 'The Testers' --json");
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    EXPECT_TRUE(j.at("ok").get<bool>());
    EXPECT_EQ(j.at("id"), "club-night");
    EXPECT_EQ(j.at("title"), "Club Night");
    EXPECT_NEAR(j.at("bpm").get<double>(), 124, 3);
    EXPECT_NEAR(j.at("seconds").get<double>(), truth.back() + 1, 1.5);
    const std::vector<double> coins = j.at("coinTimes").get<std::vector<double>>();
    EXPECT_EQ(coins.size(), j.at("coins").get<size_t>());
    EXPECT_GE(shareNear(coins, truth), 0.95);
    EXPECT_GE(j.at("coinShare").get<double>(), 0.6);
    EXPECT_GE(shareNear(truth, coins), 0.6);
    EXPECT_EQ(j.at("autopilot").at("result"), "won");
    EXPECT_EQ(j.at("autopilot").at("stars"), 3);
    EXPECT_GE(j.at("autopilot").at("timing").at("within22").get<double>(), 0.95 * j.at("autopilot").at("coins").get<double>());
    EXPECT_TRUE(j.at("problems").empty());
    EXPECT_GT(j.at("cpuMs").get<double>(), 0);
    // The road's bends and the share of the autopilot's releases on the song's eighths.
    const nlohmann::json& road = j.at("road");
    EXPECT_GE(road.at("bends").get<int>(), 4);
    EXPECT_LE(road.at("bendsOnGrid").get<int>(), road.at("bends").get<int>());
    for (const char* share : {"releasesOnGrid", "releasesOnSongEighths"}) {
        SCOPED_TRACE(share);
        ASSERT_TRUE(road.at(share).is_number()) << road.dump();
        EXPECT_GE(road.at(share).get<double>(), 0);
        EXPECT_LE(road.at(share).get<double>(), 1);
    }

    const auto song = data.path() / "mysongs" / "club-night";
    for (const char* f : {"song.ogg", "beats.txt", "layout.txt", "song.json"}) EXPECT_TRUE(std::filesystem::exists(song / f)) << f;
    const nlohmann::json info = nlohmann::json::parse(slurp(song / "song.json"));
    EXPECT_EQ(info.at("artist"), "The Testers");
    // The autopilot's coins and stars went to its own store.
    const Outcome p = run("progress --json");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(nlohmann::json::parse(p.out).at("coins"), 0);
}

// A file named in Latin-1 (or a title typed so) is no UTF-8: the song is kept all the same, each
// such byte shown as U+FFFD, and the catalogue and the summary stay JSON.
TEST_F(ImportCommand, ATitleThatIsNotUtf8IsKeptWithReplacementCharacters) {
    beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::fourOnTheFloor);
    r.seconds = 40;
    renderBeatSong(r, work.file("Caf\xe9.ogg"));
    const Outcome o = run("import 'Caf\xe9.ogg' --artist 'Ren\xe9\xff' --json");
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("title"), "Caf\uFFFD");
    const std::string id = j.at("id").get<std::string>();
    EXPECT_EQ(id, "caf");
    const nlohmann::json info = nlohmann::json::parse(slurp(data.path() / "mysongs" / id / "song.json"));
    EXPECT_EQ(info.at("title"), "Caf\uFFFD");
    EXPECT_EQ(info.at("artist"), "Ren\uFFFD\uFFFD");
}

TEST_F(ImportCommand, ABadFileIsRefusedInOneLineAndNothingIsKept) {
    std::ofstream(work.file("notes.mp3")) << "shopping list: milk, eggs\n";
    for (const std::string file : {"notes.mp3", "absent.wav"}) {
        const Outcome o = run("import " + file);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("beatsling import: " + file + ": "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("nothing was kept"), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty()) << o.out;
    }
    // A name longer than a card can hold is refused before any work, whatever the file.
    for (const std::string option : {"--title", "--artist"}) {
        const Outcome o = run("import notes.mp3 " + option + " '" + std::string(201, 'x') + "'");
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(option + " is 201 bytes long"), std::string::npos) << o.err;
    }
    const Outcome j = run("import notes.mp3 --json");
    EXPECT_EQ(j.status, 1);
    EXPECT_FALSE(nlohmann::json::parse(j.out).at("ok").get<bool>());
    std::error_code ec;
    EXPECT_TRUE(!std::filesystem::exists(data.path() / "mysongs", ec) || std::filesystem::is_empty(data.path() / "mysongs"));
}

}  // namespace
