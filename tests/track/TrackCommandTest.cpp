// `beatsling track` run as a program: its JSON road, and its answers to bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TrackCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/beatsling-track-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string& name, const std::string& text) {
        auto p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    Result run(const std::string& args) {
        auto out = dir / "stdout", err = dir / "stderr";
        std::string cmd = std::string("'") + BEATSLING_EXE + "' track " + args + " >'" + out.string() + "' 2>'" +
                          err.string() + "'";
        int raw = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    nlohmann::json road(const Result& r) {
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(TrackCommandTest, ShippedLevelOnePrintsItsRoad) {
    auto j = road(run("--level 1"));
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["built"], true);
    EXPECT_EQ(j["beatsUsed"], 69);
    EXPECT_EQ(j["hasFinishLine"], true);
    ASSERT_GT(j["pieces"].size(), 10u);
    const auto& first = j["pieces"][0];
    EXPECT_EQ(first["kind"], "straight");
    EXPECT_NEAR(first["y"].get<double>(), 8.853, 1e-4);
    EXPECT_FALSE(j["marks"].empty()) << "level 1 shows tutorial marks";
    int stars = 0, loops = 0, sections = 0;
    for (const auto& p : j["pieces"]) {
        if (p.contains("stars")) stars += static_cast<int>(p["stars"].size());
        if (p.contains("circleWay")) {
            ++loops;
            EXPECT_EQ(j["pieces"][p["circleWay"]["endWay"].get<int>()]["kind"], "straight");
        }
        if (p["tag"] == "endSection") ++sections;
        double rot = p["rot"].get<double>();
        EXPECT_GE(rot, 0);
        EXPECT_LT(rot, 360);
    }
    EXPECT_EQ(stars, 3);
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(sections, 1);
}

TEST_F(TrackCommandTest, GivenLayoutAndBeatsBuildThroughTheSameBuilder) {
    std::string layout = file("layout.txt", "line,\nleft,\r\nstar,\nline");
    std::string beats = file("beats.txt", "1.9\n\n2.5\n3.3\n3.9\n");
    auto j = road(run("--layout '" + layout + "' --beats '" + beats + "' --level 5"));
    EXPECT_EQ(j["level"], 5);
    EXPECT_EQ(j["beatsUsed"], 4);
    EXPECT_NEAR(j["totalTimeLine"].get<double>(), 3.9, 1e-6);
    EXPECT_NEAR(j["starsPos"][0].get<double>(), 22.008, 1e-3);
    EXPECT_TRUE(j["marks"].empty()) << "no tutorial marks beyond level 3";
    std::vector<std::string> kinds;
    for (const auto& p : j["pieces"]) kinds.push_back(p["kind"]);
    // The flags of a short level come early: 30% and 70% of 27.3 are passed by the first bends.
    EXPECT_EQ(kinds, (std::vector<std::string>{"flag", "straight", "curve", "flag", "straight", "straight",
                                               "finishLine", "straight", "straight"}));
    const auto& bend = j["pieces"][2];
    EXPECT_EQ(bend["anchor"]["direction"], (nlohmann::json{-1, 0}));
    EXPECT_EQ(bend["anchor"]["clockwise"], false);
    EXPECT_EQ(bend["stars"].size(), 1u);
    EXPECT_FALSE(bend.contains("coins"));
    EXPECT_TRUE(j["pieces"][0].contains("musicDist"));
    EXPECT_EQ(j["pieces"][1]["coins"].size(), 2u);

    auto none = road(run("--layout '" + layout + "' --beats '" + beats + "' --speedup-pieces 0"));
    EXPECT_EQ(none["built"], true);
}

TEST_F(TrackCommandTest, LevelsThatCannotBeBuiltSayBuiltFalse) {
    std::string layout = file("layout.txt", "line");
    std::string beats = file("beats.txt", "2\n");
    for (std::string args : {"--layout '" + layout + "' --beats '" + beats + "' --level 13",
                             "--layout '" + layout + "' --beats '" + file("empty.txt", "") + "'",
                             std::string("--level 40")}) {
        SCOPED_TRACE(args);
        auto j = road(run(args));
        EXPECT_EQ(j["built"], false);
        EXPECT_TRUE(j["pieces"].empty());
        EXPECT_EQ(j["hasFinishLine"], false);
    }
    // An empty layout is one empty token: filler straights, then the finish.
    auto j = road(run("--layout '" + file("blank.txt", "") + "' --beats '" + beats + "'"));
    EXPECT_EQ(j["built"], true);
    EXPECT_EQ(j["hasFinishLine"], true);
}

TEST_F(TrackCommandTest, BadInputExitsOneNamingWhatIsWrong) {
    std::string layout = file("layout.txt", "line");
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--layout '" + (dir / "missing.txt").string() + "' --beats '" + file("b1.txt", "2\n") + "'", "missing.txt"},
        {"--layout '" + layout + "' --beats '" + (dir / "nobeats.txt").string() + "'", "nobeats.txt"},
        {"--layout '" + layout + "' --beats '" + file("b2.txt", "2\n3\nthree\n") + "'", "line 3"},
        {"--layout '" + layout + "' --beats '" + file("b3.txt", "2\n2.5x\n") + "'", "line 2"},
        {"--layout '" + layout + "' --beats '" + file("b4.txt", "2\n3\n2.5\n") + "'", "not ascending"},
        {"--layout '" + layout + "' --beats '" + file("b5.txt", "2\nnan\n") + "'", "line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << "nothing half-written on stdout";
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
