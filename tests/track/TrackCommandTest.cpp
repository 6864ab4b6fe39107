// `beatsling track` run as a program: its JSON road, and its answers to bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "track/LayoutText.h"
#include "track/RoadBuilder.h"
#include "track/RoadGrid.h"

namespace {

// Runs the program through the shell and judges it by its exit status, standard output and
// standard error. A test writes its input into its own temporary folder, run() sends both streams
// to files there and reads them back into a Result, and road() expects status 0 and parses the
// JSON. The tests go from the roads and dump format of shipped levels to a small handmade level,
// then to levels that cannot be built, and last to bad input and broken asset folders, where a
// failing run must leave standard output empty.
struct Result {
    // Stays outside the range of real exit codes, 0 to 255, so it cannot be mistaken for one.
    int status = -1;
    std::string out, err;
};

// Binary mode keeps line ends as they were written. A file that cannot be opened gives an empty
// string, not an error.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder is made and removed around each test, so different tests can reuse names such as
// layout.txt.
class TrackCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/beatsling-track-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string& name, const std::string& text) {
        auto p = dir / name;
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the program is started. Writing to the same name again replaces the old
        // text.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // `env` goes before the program, as in "NAME='value' ".
    Result run(const std::string& args, const std::string& env = "") {
        // A second run in the same test overwrites these two files, which is why their content is
        // copied into the Result before returning.
        auto out = dir / "stdout", err = dir / "stderr";
        // The quotes keep paths with spaces in one word. `args` goes to the shell untouched, so
        // callers quote the paths they put in it.
        std::string cmd = env + "'" + BEATSLING_EXE + "' track " + args + " >'" + out.string() + "' 2>'" +
                          err.string() + "'";
        // std::system returns a wait status, not the exit code: on Linux a program leaving with 1
        // gives 256 here. The macros below unpack it.
        int raw = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    nlohmann::json road(const Result& r) {
        // This check does not stop the test, so a failed run first reports its error text; parsing
        // its empty output then throws and fails the test as well.
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(TrackCommandTest, ShippedLevelsPrintTheirRoads) {
    // Level 1 carries the tutorial marks; level 12 has loop turns and speed-up sections.
    for (int level : {1, 12}) {
        SCOPED_TRACE(level);
        auto j = road(run("--level " + std::to_string(level)));
        EXPECT_EQ(j["level"], level);
        EXPECT_EQ(j["built"], true);
        // The limits are indexed from 0, so level 1 reads entry 0 and level 12 entry 11.
        EXPECT_EQ(j["beatsUsed"], road_grid::kBeatLimits[static_cast<size_t>(level - 1)]);
        EXPECT_EQ(j["hasFinishLine"], true);
        // Has to be fatal, because the first piece is read right after it.
        ASSERT_GT(j["pieces"].size(), 10u);
        const auto& first = j["pieces"][0];
        EXPECT_EQ(first["kind"], "straight");
        EXPECT_NEAR(first["y"].get<double>(), 8.853, 1e-4);
        // Compares two booleans, so it works in both directions: level 1 must have marks and level
        // 12 must have none.
        EXPECT_EQ(j["marks"].empty(), level > 3) << "tutorial marks on levels 1 to 3 only";
        int stars = 0, loops = 0, sections = 0;
        for (const auto& p : j["pieces"]) {
            if (p.contains("stars")) stars += static_cast<int>(p["stars"].size());
            if (p.contains("circleWay")) {
                ++loops;
                // endWay is an index into this same list of pieces, and the piece it leads to has
                // to be a straight.
                EXPECT_EQ(j["pieces"][p["circleWay"]["endWay"].get<int>()]["kind"], "straight");
            }
            // A speed-up section is counted once, by the piece that closes it, so the total can be
            // held against the "speedup" tokens.
            if (p["tag"] == "endSection") ++sections;
            double rot = p["rot"].get<double>();
            EXPECT_GE(rot, 0);
            EXPECT_LT(rot, 360);
        }
        // The layout text is read again here to get the expected counts from the source and not
        // from the program's own output.
        auto text = engine::resources::loadText("WayData/level" + std::to_string(level));
        ASSERT_TRUE(text);
        auto tokens = readLayoutTokens(*text);
        EXPECT_EQ(stars, 3);
        EXPECT_EQ(loops, std::count(tokens.begin(), tokens.end(), "rCircle") + std::count(tokens.begin(), tokens.end(), "lCircle"));
        EXPECT_EQ(sections, std::count(tokens.begin(), tokens.end(), "speedup"));
        // Without this, equal counts of zero would satisfy the two comparisons above and level 12
        // would prove nothing.
        if (level == 12) EXPECT_TRUE(loops > 0 && sections > 0);
    }
}

// Other tools read this dump: every key, and the kind of every value, as the format lays down.
TEST_F(TrackCommandTest, ShippedLevelFollowsTheDumpFormat) {
    using nlohmann::json;
    auto j = road(run("--level 12"));  // every kind of piece: loops, speed-ups, flags, the finish
    // Walks with an iterator because a plain range loop over a JSON object gives the values
    // without their keys.
    auto keysOf = [](const json& o) {
        std::set<std::string> keys;
        for (auto it = o.begin(); it != o.end(); ++it) keys.insert(it.key());
        return keys;
    };
    // A missing key reads as null, so it fails the kind checks below instead of aborting.
    auto at = [](const json& o, const std::string& k) -> const json& {
        // Static, so the reference returned for a missing key stays valid after the call. Looking
        // up with find also leaves the object unchanged, where operator[] on a mutable object
        // would add the key.
        static const json none;
        auto it = o.find(k);
        return it == o.end() ? none : *it;
    };
    // z is asked for only on request: an anchor has just x and y, while pieces, coins, stars and
    // marks have all three.
    auto isPosition = [&](const json& o, bool withZ) {
        return at(o, "x").is_number() && at(o, "y").is_number() && (!withZ || at(o, "z").is_number());
    };
    auto isDirection = [](const json& d) {
        return d.is_array() && d.size() == 2 && d[0].is_number() && d[1].is_number();
    };
    // The type is tested first because get<double> throws on a value that is not a number. 0 is
    // allowed and 360 is not.
    auto isRotation = [](const json& r) { return r.is_number() && r.get<double>() >= 0 && r.get<double>() < 360; };

    ASSERT_TRUE(j.is_object());
    // Comparing whole sets catches a missing key and an extra one alike; the order of the keys in
    // the dump does not matter.
    EXPECT_EQ(keysOf(j), (std::set<std::string>{"level", "built", "beatsUsed", "totalTimeLine", "starsPos",
                                                "hasFinishLine", "pieces", "marks"}));
    // Stricter than is_number: a level written as 12.0 would fail. Times and positions may be
    // written either way.
    EXPECT_TRUE(j["level"].is_number_integer());
    EXPECT_TRUE(j["built"].is_boolean());
    EXPECT_TRUE(j["beatsUsed"].is_number_integer());
    EXPECT_TRUE(j["totalTimeLine"].is_number());
    ASSERT_TRUE(j["starsPos"].is_array());
    ASSERT_EQ(j["starsPos"].size(), 3u);
    for (const auto& s : j["starsPos"]) EXPECT_TRUE(s.is_number());
    EXPECT_TRUE(j["hasFinishLine"].is_boolean());
    ASSERT_TRUE(j["pieces"].is_array());
    ASSERT_TRUE(j["marks"].is_array());

    // The keys each kind of piece may carry beyond kind, tag, x, y, z and rot; those it must carry.
    struct Shape {
        // An empty `tags` set means that the tag is not checked, as for the finish line. The other
        // two sets are still enforced when empty.
        std::set<std::string> tags, required, optional;
    };
    // The three lists of a row are the tags, the required keys and the optional keys, in the order
    // Shape declares them. A new key in the dump has to be added here or it is reported as stray.
    const std::map<std::string, Shape> shapes = {
        {"straight", {{"wall", "endSection", "beginSection"}, {"musicCoinMark", "coins"}, {"stars"}}},
        {"curve", {{"curvewall"}, {}, {"anchor", "circleWay", "stars"}}},
        {"flag", {{"checkPoint"}, {"musicDist"}, {}}},
        {"finishLine", {{}, {}, {}}},
    };
    const json& pieces = j["pieces"];
    // Collected so that the end of the test can prove that none of the four shapes went unchecked
    // for lack of such a piece.
    std::set<std::string> kindsSeen;
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const json& p = pieces[i];
        ASSERT_TRUE(p.is_object());
        ASSERT_TRUE(at(p, "kind").is_string());
        auto shape = shapes.find(at(p, "kind").get<std::string>());
        // Fatal, because the iterator is dereferenced from here on and an unknown kind leaves it
        // at the end of the map.
        ASSERT_NE(shape, shapes.end()) << at(p, "kind");
        kindsSeen.insert(shape->first);
        ASSERT_TRUE(at(p, "tag").is_string());
        if (!shape->second.tags.empty()) {
            EXPECT_EQ(shape->second.tags.count(at(p, "tag").get<std::string>()), 1u) << at(p, "tag");
        }
        EXPECT_TRUE(isPosition(p, true));
        EXPECT_TRUE(isRotation(at(p, "rot"))) << at(p, "rot");
        for (const auto& k : keysOf(p)) {
            if (k == "kind" || k == "tag" || k == "x" || k == "y" || k == "z" || k == "rot") continue;
            EXPECT_TRUE(shape->second.required.count(k) || shape->second.optional.count(k)) << "stray key " << k;
        }
        for (const auto& k : shape->second.required) EXPECT_TRUE(p.contains(k)) << "missing key " << k;

        if (p.contains("musicCoinMark")) {
            // Null is a legal value here, though a straight must still have the key; the loop over
            // the required keys sees to that.
            EXPECT_TRUE(at(p, "musicCoinMark").is_number() || at(p, "musicCoinMark").is_null());
        }
        if (p.contains("musicDist")) {
            EXPECT_TRUE(at(p, "musicDist").is_number());
        }
        if (p.contains("coins")) {
            ASSERT_TRUE(at(p, "coins").is_array());
            for (const auto& c : at(p, "coins")) {
                EXPECT_EQ(keysOf(c), (std::set<std::string>{"x", "y", "z", "timeLine"}));
                EXPECT_TRUE(isPosition(c, true) && at(c, "timeLine").is_number());
            }
        }
        if (p.contains("anchor")) {
            // An anchor has no z. Its two directions are pairs of numbers and its turning sense is
            // a boolean.
            const json& a = at(p, "anchor");
            EXPECT_EQ(keysOf(a), (std::set<std::string>{"x", "y", "direction", "directionCome", "clockwise"}));
            EXPECT_TRUE(isPosition(a, false));
            EXPECT_TRUE(isDirection(at(a, "direction")) && isDirection(at(a, "directionCome")));
            EXPECT_TRUE(at(a, "clockwise").is_boolean());
        }
        if (p.contains("circleWay")) {
            const json& c = at(p, "circleWay");
            EXPECT_EQ(keysOf(c), (std::set<std::string>{"firstWay", "endWay"}));
            EXPECT_TRUE(p.contains("anchor")) << "the loop's third bend holds its anchor";
            // The index is checked for type and range before it is used, since reading past the
            // end of the array would be undefined.
            for (const char* end : {"firstWay", "endWay"}) {
                ASSERT_TRUE(at(c, end).is_number_integer());
                int index = at(c, end).get<int>();
                ASSERT_TRUE(index >= 0 && index < static_cast<int>(pieces.size())) << end << " " << index;
                EXPECT_EQ(at(pieces[static_cast<size_t>(index)], "kind"), "straight") << end;
            }
        }
        if (p.contains("stars")) {
            ASSERT_TRUE(at(p, "stars").is_array());
            EXPECT_FALSE(at(p, "stars").empty()) << "a piece without stars leaves the key out";
            for (const auto& s : at(p, "stars")) {
                EXPECT_EQ(keysOf(s), (std::set<std::string>{"x", "y", "z"}));
                EXPECT_TRUE(isPosition(s, true));
            }
        }
    }
    EXPECT_EQ(kindsSeen, (std::set<std::string>{"straight", "curve", "flag", "finishLine"}));
    for (const auto& m : j["marks"]) {
        EXPECT_EQ(keysOf(m), (std::set<std::string>{"kind", "x", "y", "z", "rot"}));
        EXPECT_TRUE(at(m, "kind") == "hold" || at(m, "kind") == "release") << at(m, "kind");
        EXPECT_TRUE(isPosition(m, true));
        EXPECT_TRUE(isRotation(at(m, "rot"))) << at(m, "rot");
    }
    // Floats read back to the very value the builder holds: the first straight's centre is the
    // float sum 5.853 + 3.
    ASSERT_FALSE(pieces.empty());
    // The parsed double need not equal the float widened to double, so it is narrowed first. After
    // that the comparison is exact, with no tolerance.
    EXPECT_EQ(static_cast<float>(at(pieces[0], "y").get<double>()), 5.853f + 3.0f);
}

TEST_F(TrackCommandTest, GivenLayoutAndBeatsBuildThroughTheSameBuilder) {
    // Line ends are mixed on purpose, and the beats file below holds a blank line. Neither may
    // change the result: four beats are used.
    std::string layout = file("layout.txt", "line,\nleft,\r\nstar,\nline");
    std::string beats = file("beats.txt", "1.9\n\n2.5\n3.3\n3.9\n");
    auto j = road(run("--layout '" + layout + "' --beats '" + beats + "' --level 5"));
    EXPECT_EQ(j["level"], 5);
    EXPECT_EQ(j["beatsUsed"], 4);
    EXPECT_NEAR(j["totalTimeLine"].get<double>(), 3.9, 1e-6);
    // The star comes after the first straight and the bend. The road starts at music distance
    // 12.083; 6 for the straight and 3.925 for the bend give 22.008.
    EXPECT_NEAR(j["starsPos"][0].get<double>(), 22.008, 1e-3);
    EXPECT_TRUE(j["marks"].empty()) << "no tutorial marks beyond level 3";
    std::vector<std::string> kinds;
    for (const auto& p : j["pieces"]) kinds.push_back(p["kind"]);
    // The flags of a short level come early: 30% and 70% of 27.3 are passed by the first bends.
    EXPECT_EQ(kinds, (std::vector<std::string>{"flag", "straight", "curve", "flag", "straight", "straight",
                                               "finishLine", "straight", "straight"}));
    const auto& bend = j["pieces"][2];
    // A left turn while driving up leads to (-1, 0). JSON numbers compare by value, so these
    // integers also match -1.0 and 0.0.
    EXPECT_EQ(bend["anchor"]["direction"], (nlohmann::json{-1, 0}));
    EXPECT_EQ(bend["anchor"]["clockwise"], false);
    // The "star" token follows "left", so the star hangs on the bend, while beats place no coins
    // there.
    EXPECT_EQ(bend["stars"].size(), 1u);
    EXPECT_FALSE(bend.contains("coins"));
    EXPECT_TRUE(j["pieces"][0].contains("musicDist"));
    // Beats 1.9 and 2.5 lie at 7 times their value, 13.3 and 17.5, inside the first straight's
    // 12.083 to 18.083. The next, 3.3, lies at 23.1, past the bend.
    EXPECT_EQ(j["pieces"][1]["coins"].size(), 2u);

    // Zero is accepted as a count. This layout has no "speedup" token, so only the option itself
    // is tried.
    auto none = road(run("--layout '" + layout + "' --beats '" + beats + "' --speedup-pieces 0"));
    EXPECT_EQ(none["built"], true);
}

// These levels are not errors: road() expects status 0, and the JSON itself says that nothing was
// built.
TEST_F(TrackCommandTest, LevelsThatCannotBeBuiltSayBuiltFalse) {
    std::string layout = file("layout.txt", "line");
    std::string beats = file("beats.txt", "2\n");
    // The last entry is wrapped in std::string because the elements of a braced list must share
    // one type for the loop to compile.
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

TEST_F(TrackCommandTest, BrokenGameAssetsExitOneNamingTheFile) {
    // The smallest music list the reader takes: one song with one beat, which serves level 1.
    const std::string good = R"({"musicDatas": [{"fileName": "a", "musicTimeLines": [{"timeline": 2}]}]})";
    struct Case {
        const char* what;
        std::string musicData, templates;
        // At most one of these is true, because a folder and a file cannot share the path
        // level1.txt. With both false there is no layout at all.
        bool layoutIsFolder, layoutExists;
        int status;
        std::string message;  // on stderr when the status is 1
    };
    // A failing row spoils a single asset and keeps the others sound, so the message can only come
    // from that one.
    const Case cases[] = {
        {"music list cut short", R"({"musicDatas": [)", R"({"speedUpWaysNumber": 3})", false, true, 1,
         "MusicData.json"},
        {"template set with a bad number", good, R"({"speedUpWaysNumber": "three"})", false, true, 1,
         "RoadTemplateSet.json"},
        {"layout text that is a folder", good, R"({"speedUpWaysNumber": 3})", true, false, 1, "level1.txt"},
        {"no layout text: a level without data, not a broken file", good, R"({"speedUpWaysNumber": 3})", false,
         false, 0, ""},
        {"all assets sound", good, R"({"speedUpWaysNumber": 3})", false, true, 0, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A numbered folder for each row, so files from an earlier row cannot leak into the next.
        auto assets = dir / ("assets" + std::to_string(n++));
        std::filesystem::create_directories(assets / "WayData");
        std::ofstream(assets / "MusicData.json") << c.musicData;
        std::ofstream(assets / "RoadTemplateSet.json") << c.templates;
        if (c.layoutIsFolder) std::filesystem::create_directories(assets / "WayData" / "level1.txt");
        if (c.layoutExists) std::ofstream(assets / "WayData" / "level1.txt") << "line";
        // The trailing space matters: run() puts this text directly in front of the quoted
        // program.
        Result r = run("--level 1", "BEATSLING_ASSETS='" + assets.string() + "' ");
        ASSERT_EQ(r.status, c.status) << r.err;
        if (c.status == 1) {
            EXPECT_TRUE(r.out.empty()) << "nothing half-written on stdout";
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        } else {
            auto j = nlohmann::json::parse(r.out);
            // Both rows with status 0 come here. A missing layout gives built false and a sound
            // one gives true, so the status alone would not tell them apart.
            EXPECT_EQ(j["built"], c.layoutExists);
        }
    }
}
