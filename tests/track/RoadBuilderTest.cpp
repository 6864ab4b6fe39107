// The track builder laying real roads: geometry, coins, stars, flags, the finish and the level
// start, checked on the scene objects it makes.
#include <gtest/gtest.h>

#include <optional>

#include "RoadFixture.h"
#include "ScopedSetting.h"
#include "engine/BoxCollider2D.h"
#include "track/CheckPoint.h"
#include "track/CircleWay.h"
#include "track/Coin.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/FinishLine.h"
#include "track/Way.h"

using namespace road_test;
using engine::GameObject;
using engine::Vector2;

namespace {

const char* kindOf(GameObject& o) {
    if (o.getComponent<Way>()) return "straight";
    if (o.getComponent<Curve>()) return "curve";
    if (o.getComponent<CheckPoint>()) return "flag";
    if (o.getComponent<FinishLine>()) return "finishLine";
    return o.tag().c_str();
}

std::vector<Coin*> coinsOf(GameObject& piece) {
    std::vector<Coin*> out;
    for (auto* t : piece.transform().children())
        if (auto* c = t->gameObject().getComponent<Coin>()) out.push_back(c);
    return out;
}

struct AnchorExpect {
    Vector2 at, direction, directionCome;
    bool clockwise;
};
struct PieceExpect {
    int index;
    const char* kind;
    const char* tag;
    Vector2 at;
    float rot;
    std::optional<float> musicCoinMark = std::nullopt;
    std::vector<float> coinsAlong = {};  // coin positions along the travel axis (y or x)
    std::optional<AnchorExpect> anchor = std::nullopt;
};
struct MarkExpect {
    bool hold;
    Vector2 at;
    float rot;
};
struct GeometryCase {
    const char* name;
    std::string layout;
    std::vector<float> beats;  // music distances
    std::vector<PieceExpect> pieces;
    std::vector<MarkExpect> marks = {};
};

constexpr float kTol = 2e-3f;
const Vector2 kUp{0, 1}, kDown{0, -1}, kLeft{-1, 0}, kRight{1, 0};

}  // namespace

TEST_F(RoadTest, GeometryOfTheFirstPiecesOfEachKind) {
    // The road starts at (0, 5.853) travelling up with music distance 12.083.
    const GeometryCase cases[] = {
        {"first line, then the finish and the two straights after it",
         "line",
         {13, 17},
         {{0, "straight", "wall", {0, 8.853f}, 0, 15.083f, {6.770f, 10.770f}},
          {1, "straight", "wall", {0, 14.853f}, 0, 21.083f},
          {2, "finishLine", "Untagged", {0, 20.853f}, 0},
          {3, "straight", "wall", {0, 26.853f}, 0, 9.083f},
          {4, "straight", "wall", {0, 32.853f}, 0, 9.083f}}},
        {"left travelling up",
         "left,line",
         {30},
         {{0, "curve", "curvewall", {0, 8.557f}, 0, std::nullopt, {}, AnchorExpect{{-2.704f, 5.853f}, kLeft, kUp, false}},
          {1, "straight", "wall", {-5.704f, 8.557f}, 90, 19.008f}},
         {{true, {0, 5.853f}, 0}, {false, {-2.704f, 8.557f}, 90}}},
        {"rOpsitive travelling up",
         "rOpsitive,line",
         {40},
         {{0, "curve", "curvewall", {0, 8.557f}, 90},
          {1, "curve", "curvewall", {5.408f, 8.557f}, 0, std::nullopt, {}, AnchorExpect{{2.704f, 5.853f}, kDown, kUp, true}},
          {2, "straight", "wall", {5.408f, 2.853f}, 0, 22.933f}},
         {{true, {0, 5.853f}, 0}, {false, {5.408f, 5.853f}, 0}}},
        {"rCircle travelling up (the example shifted up by 5.853)",
         "rCircle",
         {50},
         {{0, "straight", "wall", {0, 8.853f}, 0, 15.083f},
          {1, "curve", "curvewall", {0, 14.557f}, 0},
          {2, "curve", "curvewall", {-5.408f, 14.557f}, 90},
          {3, "curve", "curvewall", {-5.408f, 9.149f}, 180, std::nullopt, {}, AnchorExpect{{-2.704f, 11.853f}, kRight, kUp, false}},
          // The exit straight runs right from (-2.704, 9.149) to (3.296, 9.149) across the first;
          // its revive mark counts the three bends: 18.083 + 11.775 + 3.
          {4, "straight", "wall", {0.296f, 9.149f}, 90, 32.858f}},
         {{true, {0, 11.853f}, 0}, {false, {-2.704f, 9.149f}, 270}}},
        {"speed-up section of 3 (the example, starting at music distance 12.083)",
         "speedup,line",
         {13.083f, 15.583f, 17.083f, 40},
         {{0, "straight", "endSection", {0, 8.853f}, 0, 13.083f, {8.853f}},
          {1, "straight", "wall", {0, 14.853f}, 0, 15.083f, {16.353f}},
          {2, "straight", "beginSection", {0, 20.853f}, 0, 19.083f, {18.853f}},
          {3, "straight", "wall", {0, 26.853f}, 0, 25.083f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Road road(c.layout, beatsAtDistances(c.beats));
        RoadBuilder& b = *road.builder;
        ASSERT_TRUE(b.parentGo);
        for (const auto& e : c.pieces) {
            SCOPED_TRACE(e.index);
            ASSERT_LT(e.index, road.count());
            GameObject& p = road.piece(e.index);
            EXPECT_STREQ(kindOf(p), e.kind);
            EXPECT_EQ(p.tag(), e.tag);
            EXPECT_NEAR(p.transform().position().x, e.at.x, kTol);
            EXPECT_NEAR(p.transform().position().y, e.at.y, kTol);
            EXPECT_NEAR(p.transform().rotation(), e.rot, kTol);
            if (e.musicCoinMark) {
                ASSERT_NE(p.getComponent<Way>(), nullptr);
                EXPECT_NEAR(p.getComponent<Way>()->musicCoinMark, *e.musicCoinMark, kTol);
            }
            if (!e.coinsAlong.empty()) {
                auto coins = coinsOf(p);
                ASSERT_EQ(coins.size(), e.coinsAlong.size());
                for (size_t k = 0; k < coins.size(); ++k) {
                    auto pos = coins[k]->transform().position();
                    EXPECT_NEAR(pos.y, e.coinsAlong[k], kTol);
                    EXPECT_FLOAT_EQ(pos.z, -2);
                }
            }
            auto* anchor = p.getComponentInChildren<DriftPoint>(true);
            ASSERT_EQ(anchor != nullptr, e.anchor.has_value());
            if (anchor) {
                EXPECT_NEAR(anchor->transform().position().x, e.anchor->at.x, kTol);
                EXPECT_NEAR(anchor->transform().position().y, e.anchor->at.y, kTol);
                EXPECT_TRUE(anchor->direction == e.anchor->direction);
                EXPECT_TRUE(anchor->directionCome == e.anchor->directionCome);
                EXPECT_EQ(anchor->clockwise, e.anchor->clockwise);
            }
        }
        ASSERT_EQ(b.tutorialMarks.size(), c.marks.size());
        for (size_t k = 0; k < c.marks.size(); ++k) {
            GameObject* m = b.tutorialMarks[k].object.get();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(b.tutorialMarks[k].hold, c.marks[k].hold);
            EXPECT_NEAR(m->transform().position().x, c.marks[k].at.x, kTol);
            EXPECT_NEAR(m->transform().position().y, c.marks[k].at.y, kTol);
            EXPECT_FLOAT_EQ(m->transform().position().z, -1);
            EXPECT_NEAR(m->transform().rotation(), c.marks[k].rot, kTol);
            EXPECT_EQ(m->transform().parent(), nullptr) << "tutorial marks are not under the road";
        }
    }
}

TEST_F(RoadTest, CoinsAtBoundariesAndOnBendsAreSkipped) {
    // line 12.083..18.083, left bend to 22.008, line to 28.008.
    float boundary = 18.083f / 7;
    while (7.0f * boundary < 18.083f) boundary = std::nextafter(boundary, 1.0f);
    while (7.0f * boundary > 18.083f) boundary = std::nextafter(boundary, 0.0f);
    auto beats = beatsAtDistances({5, 15});
    beats.push_back(beat(boundary));
    for (auto& b : beatsAtDistances({20, 23, 27.5f})) beats.push_back(b);
    Road road("line,left,line", beats);
    ASSERT_GE(road.count(), 5);
    EXPECT_EQ(coinsOf(road.piece(0)).size(), 1u);
    EXPECT_EQ(coinsOf(road.piece(1)).size(), 0u);
    auto last = coinsOf(road.piece(2));
    ASSERT_EQ(last.size(), 2u);
    EXPECT_FLOAT_EQ(last[0]->timeLine, 23.0f / 7);
    EXPECT_FLOAT_EQ(last[1]->timeLine, 27.5f / 7);
    for (auto* c : last) EXPECT_TRUE(c->gameObject().getComponent<engine::BoxCollider2D>()->enabled);
    // All beats passed: the finish follows at once.
    EXPECT_EQ(road.builder->coinIndex, 6);
    EXPECT_TRUE(road.piece(4).getComponent<FinishLine>());
    EXPECT_TRUE(log.contains("Create Finish Line"));
}

TEST_F(RoadTest, CheckpointFlagsOnStraightsBendsAndSections) {
    // The level's last beat lies at music distance 1000; 47 straights bring the road to 294.083.
    struct Case {
        const char* name;
        std::string before;  // what covers the 30% threshold
        int sectionPieces;
        std::vector<float> flagDists;
    };
    const std::string lead = repeatTokens("line", 47);
    const Case cases[] = {
        {"all three thresholds on straights", "line", 3, {300, 700, 900}},
        {"30% on a half turn: flag at the next straight's start", "lOpsitive", 3, {301.933f, 700, 900}},
        {"30% inside a section of 3: flag after it", "speedup", 3, {304.083f, 700, 900}},
        {"30% inside a section of 8, more than 11.775 before its end: no flags at all", "speedup", 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Road road(lead + "," + c.before + "," + repeatTokens("line", 130), beatsAtDistances({20, 1000}), 1,
                  c.sectionPieces);
        RoadBuilder& b = *road.builder;
        ASSERT_EQ(b.flags.size(), c.flagDists.size());
        engine::Transform& r = b.parentGo->transform();
        for (size_t k = 0; k < b.flags.size(); ++k) {
            GameObject* flag = b.flags[k].get();
            ASSERT_NE(flag, nullptr);
            EXPECT_EQ(flag->tag(), "checkPoint");
            EXPECT_NEAR(flag->getComponent<CheckPoint>()->musicDist, c.flagDists[k], 0.01f);
            EXPECT_FLOAT_EQ(flag->transform().position().z, -0.9f);
            // A flag comes right before the coin straight it was placed on, and lies on it.
            int i = flag->transform().siblingIndex();
            ASSERT_LT(i + 1, r.childCount());
            GameObject& straight = r.child(i + 1)->gameObject();
            EXPECT_EQ(straight.tag(), "wall");
            float along = flag->transform().position().y - (straight.transform().position().y - 3);
            EXPECT_GE(along, -1e-3f);
            EXPECT_LE(along, 6.0f);
        }
    }
}

TEST_F(RoadTest, StarsRecordTheirMusicDistance) {
    struct Case {
        const char* layout;
        std::array<float, 3> starsPos;
        std::vector<int> holders;  // index of the piece holding each star (-1: the root)
    };
    const Case cases[] = {
        {"line,star", {18.083f, 0, 0}, {0}},
        {"line,star,line,star", {18.083f, 24.083f, 24.083f}, {0, 1}},
        {"line,star,left,star,line,star,star,line", {18.083f, 22.008f, 28.008f}, {0, 1, 2}},
        // Read before any piece: at the road's start under the root itself.
        {"star,line", {12.083f, 0, 0}, {-1}},
        // A second one too, not under the first (the stars count among the root's children).
        {"star,star,line,star", {12.083f, 12.083f, 18.083f}, {-1, -1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Road road(c.layout, beatsAtDistances({100}));
        RoadBuilder& b = *road.builder;
        engine::World& w = road.world;
        ASSERT_TRUE(b.levelWays);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.levelWays->starsPos[k], c.starsPos[k], kTol) << k;
        auto stars = w.findGameObjectsWithTag("star");
        ASSERT_EQ(stars.size(), c.holders.size());
        for (size_t k = 0; k < stars.size(); ++k) {
            engine::Transform* parent = stars[k]->transform().parent();
            if (c.holders[k] < 0)
                EXPECT_EQ(parent, &b.parentGo->transform());
            else
                EXPECT_EQ(parent, &road.piece(c.holders[k]).transform());
            EXPECT_FLOAT_EQ(stars[k]->transform().position().z, -1);
            EXPECT_FLOAT_EQ(stars[k]->transform().rotation(), 0);
        }
    }
}

TEST_F(RoadTest, UnknownTokensEmptyLayoutAndEarlyEnd) {
    struct Case {
        const char* what;
        std::string layout;
        std::vector<float> beats;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"empty layout: one filler straight per beat, then the finish", "", {13, 19, 25},
         {"straight", "straight", "straight", "straight", "finishLine", "straight", "straight"}},
        {"a tab after line and a wrong case add nothing; fillers follow", "line\t,Line,", {13, 40},
         {"straight", "straight"}},
        {"the beats end in the first straight: later tokens are not built", "line,left,line,right", {13},
         {"straight", "straight", "finishLine", "straight", "straight"}},
        {"fillers do not reach the last beat: no finish", "line", {13, 60}, {"straight", "straight"}},
        {"spaces and line breaks between tokens", " line ,\r\n line", {13, 19},
         {"straight", "straight", "straight", "finishLine", "straight", "straight"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Road road(c.layout, beatsAtDistances(c.beats));
        RoadBuilder& b = *road.builder;
        ASSERT_TRUE(b.parentGo);
        std::vector<std::string> kinds;
        for (auto* p : road.pieces()) kinds.push_back(kindOf(*p));
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST_F(RoadTest, SpeedUpWithNoPiecesAddsNothingAndOnePieceIsTheLast) {
    Road none("speedup,line", beatsAtDistances({13, 40}), 1, 0);
    EXPECT_EQ(none.piece(0).tag(), "wall");
    EXPECT_NEAR(none.piece(0).getComponent<Way>()->musicCoinMark, 15.083f, kTol);

    Road one("speedup,line", beatsAtDistances({13, 40}), 1, 1);
    GameObject& only = one.piece(0);
    EXPECT_EQ(only.tag(), "beginSection");
    EXPECT_EQ(only.getComponents<engine::BoxCollider2D>().size(), 2u) << "both triggers on the single piece";
    EXPECT_NEAR(only.getComponent<Way>()->musicCoinMark, 15.083f, kTol);
    EXPECT_NEAR(one.piece(1).getComponent<Way>()->musicCoinMark, 21.083f, kTol);
}

TEST_F(RoadTest, LoopExitStraightTakesTheCoinsOfWhereItLies) {
    // Entry straight 12.083..18.083, bends to 29.858, exit straight 29.858..35.858.
    Road road("rCircle,line", beatsAtDistances({15, 25, 31, 35, 38}));
    auto exitCoins = coinsOf(road.piece(4));
    ASSERT_EQ(exitCoins.size(), 2u);
    EXPECT_FLOAT_EQ(exitCoins[0]->timeLine, 31.0f / 7);
    EXPECT_FLOAT_EQ(exitCoins[1]->timeLine, 35.0f / 7);
    // Travelling right from x = -2.704: a beat 1.142 after the exit's start lies 1.142 along.
    EXPECT_NEAR(exitCoins[0]->transform().position().x, -2.704f + (31 - 29.858f), kTol);
    EXPECT_EQ(coinsOf(road.piece(5)).size(), 1u);
    EXPECT_NEAR(road.piece(5).getComponent<Way>()->musicCoinMark, 38.858f, kTol);
}

TEST_F(RoadTest, BeatListIsCutOnTheSharedListByTheLevelsLimit) {
    std::vector<float> far;
    for (int i = 0; i < 130; ++i) far.push_back(13.0f + 3.0f * i);
    Road road("", beatsAtDistances(far), 8);
    EXPECT_EQ(road.music->entries[7].musicTimeLines.size(), 123u);
    EXPECT_EQ(road.builder->timeLines, &road.music->entries[7].musicTimeLines);
    EXPECT_FLOAT_EQ(road.builder->levelWays->totalTimeLine, (13.0f + 3.0f * 122) / 7);
    EXPECT_TRUE(log.contains("before remove = 130 - 123"));
    EXPECT_TRUE(log.contains("affter remove = 123"));
    EXPECT_TRUE(log.contains("Load level 8"));
    EXPECT_EQ(road.root()->name(), "level8");
    EXPECT_EQ(road.root()->tag(), "level");
}

TEST_F(RoadTest, LevelTenKeepsAShorterListWhole) {
    Road road("", beatsAtDistances({13, 19}), 10);
    EXPECT_EQ(road.builder->timeLines->size(), 2u);
    EXPECT_TRUE(log.contains("before remove = 2 - 54"));
}

TEST_F(RoadTest, LevelsWithoutDataAreNotBuilt) {
    Road above("line", beatsAtDistances({13}), 13);
    EXPECT_EQ(above.root(), nullptr);
    EXPECT_TRUE(above.world.findGameObjectsWithTag("level").empty());
    EXPECT_TRUE(log.contains("Level 13 is not built: it has no beat limit"));

    Road empty("line", {}, 2);
    EXPECT_EQ(empty.root(), nullptr);
    EXPECT_TRUE(log.contains("Level 2 is not built: its beat list is empty"));
}

TEST_F(RoadTest, LevelStartCallsTheSceneControllersInOrder) {
    std::vector<std::string> calls;
    Road road("line", beatsAtDistances({13, 19}), 2, 3, false);
    auto& seams = TrackSeams::of(road.world);
    seams.currentLevel = [] { return 2; };
    seams.playSongAtLevel = [&](int level, bool play) {
        calls.push_back("song " + std::to_string(level) + (play ? " play" : " load"));
    };
    seams.setWaysContain = [&](engine::Transform& r) { calls.push_back("ways " + r.gameObject().name()); };
    seams.setStarsOnPowerBar = [&](GameObject& r) { calls.push_back("stars " + r.name()); };
    seams.onCheckPoint = [&](const std::vector<engine::Transform*>& f) {
        calls.push_back("flags " + std::to_string(f.size()));
    };
    road.builder->levelOverride = 0;  // the current level then decides
    EXPECT_EQ(RoadBuilder::of(road.world), road.builder);
    road.world.step(1.0f / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"song 2 load", "ways level2", "stars level2", "flags 2"}));
}

TEST_F(RoadTest, TutorialSceneLaysNoRoadAndLaterLevelsShowNoMarks) {
    {
        Road tutorial("left,line", beatsAtDistances({30}), 1, 3, false);
        TrackSeams::of(tutorial.world).tutorialExists = [] { return true; };
        tutorial.world.step(1.0f / 60);
        EXPECT_EQ(tutorial.root(), nullptr);
        EXPECT_FALSE(log.contains("Load level 1"));
    }
    Road three("left,line", beatsAtDistances({30}), 3);
    EXPECT_EQ(three.builder->tutorialMarks.size(), 2u);
    Road four("left,line", beatsAtDistances({30}), 4);
    ASSERT_TRUE(four.root());
    EXPECT_TRUE(four.builder->tutorialMarks.empty());
    // With assist every level shows them.
    ScopedSetting assist("play.assist", "true");
    Road assisted("left,line", beatsAtDistances({30}), 9);
    ASSERT_TRUE(assisted.root());
    ASSERT_EQ(assisted.builder->tutorialMarks.size(), 2u);
    EXPECT_TRUE(assisted.builder->tutorialMarks[0].hold);
    EXPECT_FALSE(assisted.builder->tutorialMarks[1].hold);
}
