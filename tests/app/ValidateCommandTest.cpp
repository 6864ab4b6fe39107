// `beatsling validate`: the shipped levels pass; a level with a faulty road is reported with each
// of its faults and the exit status says so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

struct Result {
    int status = -1;
    std::string out;
};

class ValidateCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-validate-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // `env`: more variables for the command ("NAME='value' ").
    Result run(const std::string& args, const std::string& assets, const std::string& env = "") {
        auto out = dir / "stdout";
        std::string cmd = env + "BEATSLING_ASSETS='" + assets + "' '" + BEATSLING_EXE + "' validate " + args + " >'" +
                          out.string() + "' 2>'" + (dir / "stderr").string() + "'";
        int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out)};
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(ValidateCommandTest, TheShippedLevelsPass) {
    Result r = run("--json", std::string(BEATSLING_BINARY_DIR) + "/assets");
    EXPECT_EQ(r.status, 0) << r.out;
    auto levels = nlohmann::json::parse(r.out);
    ASSERT_EQ(levels.size(), 12u);
    for (const auto& l : levels) {
        SCOPED_TRACE(l["level"].get<int>());
        EXPECT_TRUE(l["ok"].get<bool>()) << l["problems"];
        EXPECT_GE(l["coinShare"].get<double>(), 0.9);
        EXPECT_EQ(l["flags"].size(), 3u);
        EXPECT_EQ(l["autopilot"]["result"], "won");
        EXPECT_EQ(l["autopilot"]["stars"], 3);
        const auto& timing = l["autopilot"]["timing"];
        EXPECT_GE(timing["within22"].get<double>(), 0.95 * l["autopilot"]["coins"].get<double>());
        ASSERT_TRUE(l["releasesOnGrid"].is_number());
        EXPECT_GE(l["releasesOnGrid"].get<double>(), 0.0);
        EXPECT_LE(l["releasesOnGrid"].get<double>(), 1.0);
        // The roads proposed with their bends aimed at the songs' eighth notes keep them there
        // (the others' pieces and coin gaps leave too few bends that can end on one).
        const int level = l["level"].get<int>();
        if (level == 5 || level == 7 || level == 8 || level == 10 || level == 12)
            EXPECT_GE(l["releasesOnGrid"].get<double>(), 0.75);
    }
    // The table form says the same.
    Result table = run("", std::string(BEATSLING_BINARY_DIR) + "/assets");
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out.find("PROBLEM"), std::string::npos) << table.out;
}

TEST_F(ValidateCommandTest, AFaultyRoadIsReportedFaultByFault) {
    // The game's assets, with level 1's road made badly: two separate left bends in a row (their
    // anchors share a pivot), a speed-up straight out of a bend, the road doubling back onto itself,
    // beats falling on bends, two stars only.
    auto assets = dir / "assets";
    std::filesystem::copy(BEATSLING_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    std::ofstream(assets / "WayData" / "level1.txt")
        << "line, line, line, line, left, left, speedup, left, left, line, line, line, line, line, star, line, star";
    Result r = run("--level 1 --json", assets.string());
    EXPECT_EQ(r.status, 1) << r.out;
    auto levels = nlohmann::json::parse(r.out);
    ASSERT_EQ(levels.size(), 1u);
    const auto& l = levels[0];
    EXPECT_FALSE(l["ok"].get<bool>());
    EXPECT_FALSE(l["anchorsTooClose"].empty());
    EXPECT_FALSE(l["speedupInSwing"].empty());
    EXPECT_FALSE(l["overlaps"].empty());
    EXPECT_FALSE(l["winningStarBuilt"].get<bool>());
    bool lostOnBend = false;
    for (const auto& b : l["beatsLost"]) lostOnBend = lostOnBend || b["where"] == "bend";
    EXPECT_TRUE(lostOnBend);
    std::string problems = l["problems"].dump();
    for (const char* words : {"apart", "swing", "overlap", "winning star"})
        EXPECT_NE(problems.find(words), std::string::npos) << words << " in " << problems;
}

// The share of the autopilot's ideal releases on the song's eighth notes, by the song's tempo: a
// tempo so fast that its grid's window covers every moment puts all of them on it; a song whose
// tempo is not known has no share.
TEST_F(ValidateCommandTest, ReleasesOnGridFollowTheSongsTempo) {
    struct Case {
        const char* bpm;  // level 1's tempo in the music list; null: left out
        nlohmann::json share;
    };
    const Case cases[] = {{"1000", 1.0}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm ? c.bpm : "no tempo");
        auto assets = dir / "assets";
        std::filesystem::remove_all(assets);
        std::filesystem::copy(std::string(BEATSLING_BINARY_DIR) + "/assets", assets,
                              std::filesystem::copy_options::recursive);
        auto music = nlohmann::json::parse(read(assets / "MusicData.json"));
        if (c.bpm) music["musicDatas"][0]["bpm"] = std::stod(c.bpm);
        else music["musicDatas"][0].erase("bpm");
        std::ofstream(assets / "MusicData.json", std::ios::trunc) << music.dump();
        Result r = run("--level 1 --json", assets.string());
        auto levels = nlohmann::json::parse(r.out);
        ASSERT_EQ(levels.size(), 1u);
        EXPECT_EQ(levels[0]["releasesOnGrid"], c.share);
    }
}

// The scratch data folder of the autopilot's runs goes to the system's temporary folder ($TMPDIR),
// and is gone afterwards; one that is not there is named in the error.
TEST_F(ValidateCommandTest, ItsScratchFolderIsInTheSystemsTemporaryFolder) {
    const std::string assets = std::string(BEATSLING_BINARY_DIR) + "/assets";
    auto temp = dir / "temp";
    std::filesystem::create_directory(temp);
    Result r = run("--level 1 --json", assets, "TMPDIR='" + temp.string() + "' ");
    EXPECT_EQ(r.status, 0) << read(dir / "stderr");
    EXPECT_TRUE(std::filesystem::is_empty(temp));

    auto missing = dir / "no-such-folder";
    Result refused = run("--level 1 --json", assets, "TMPDIR='" + missing.string() + "' ");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(read(dir / "stderr").find("temporary folder"), std::string::npos) << read(dir / "stderr");
}
