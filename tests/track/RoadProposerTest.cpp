// The road proposer: the roads it proposes for the shipped songs' beats build into drivable
// roads with every beat consumed, three stars and the finish; it is deterministic and the same on
// a worker thread; bad beat lists and a stopped search come back as errors, never a road.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "RoadFixture.h"
#include "track/FinishLine.h"
#include "track/LayoutText.h"
#include "track/MusicDataList.h"
#include "track/RoadProposer.h"

using namespace road_test;

namespace {

std::vector<double> songBeats(int level) {
    auto music = MusicDataList::load();
    std::vector<double> out;
    if (!music || !music->forLevel(level)) return out;
    for (const auto& b : music->forLevel(level)->musicTimeLines) out.push_back(b.timeline);
    return out;
}

}  // namespace

TEST_F(RoadTest, ProposedRoadsBuildWithEveryBeatConsumed) {
    struct Case {
        int level;
        RoadProposerDef def;
    };
    RoadProposerDef gentle;
    gentle.gentle = true;
    RoadProposerDef seeded;
    seeded.seed = 7;
    seeded.openingBeats = 2;
    const Case cases[] = {{1, gentle}, {3, gentle}, {6, {}}, {8, seeded}, {12, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.def.seed));
        const auto beats = songBeats(c.level);
        ASSERT_FALSE(beats.empty());
        const RoadProposal road = proposeRoad(beats, c.def);
        ASSERT_TRUE(road.ok()) << road.error;
        EXPECT_EQ(std::count(road.tokens.begin(), road.tokens.end(), "star"), 3);
        if (c.def.gentle) {
            for (const auto& t : road.tokens) EXPECT_TRUE(t != "speedup" && t != "rCircle" && t != "lCircle") << t;
        }
        // The text a level file holds reads back into the same tokens.
        EXPECT_EQ(readLayoutTokens(layoutTextOf(road.tokens)), road.tokens);

        std::vector<MusicTimeLine> timeLines;
        for (double t : beats) timeLines.push_back(beat(static_cast<float>(t)));
        Road built(layoutTextOf(road.tokens), timeLines, c.level);
        ASSERT_TRUE(built.root());
        EXPECT_EQ(built.builder->coinIndex, static_cast<int>(beats.size()));
        EXPECT_EQ(built.world.findGameObjectsWithTag("star").size(), 3u);
        EXPECT_EQ(built.builder->flags.size(), 3u);
        bool finish = false;
        for (auto* p : built.pieces()) finish = finish || p->getComponent<FinishLine>();
        EXPECT_TRUE(finish);
    }
}

TEST(RoadProposer, SameBeatsAndSeedGiveTheSameRoadOnAnyThread) {
    const auto beats = songBeats(5);
    ASSERT_FALSE(beats.empty());
    const RoadProposal here = proposeRoad(beats);
    ASSERT_TRUE(here.ok()) << here.error;
    RoadProposal there[2];
    std::thread a([&] { there[0] = proposeRoad(beats); });
    std::thread b([&] { there[1] = proposeRoad(beats); });
    a.join();
    b.join();
    EXPECT_EQ(there[0].tokens, here.tokens);
    EXPECT_EQ(there[1].tokens, here.tokens);
    RoadProposerDef other;
    other.seed = 2;
    EXPECT_NE(proposeRoad(beats, other).tokens, here.tokens);
}

TEST(RoadProposer, RefusesWhatIsNoSongAndGivesUpWhenTold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> beats;
        const char* error;
    };
    const Case cases[] = {
        {{}, "no beat times"},
        {{1.0, 2.0, 1.5}, "beat 3 comes before the one ahead of it"},
        {{1.0, nan}, "beat 2 is not a time of the song"},
        {{-0.5, 1.0}, "beat 1 is not a time of the song"},
        {std::vector<double>(kMaxProposerBeats + 1, 1.0), "100001 beat times, more than 100000"},
    };
    for (const auto& c : cases) {
        const RoadProposal road = proposeRoad(c.beats);
        EXPECT_FALSE(road.ok());
        EXPECT_EQ(road.error, c.error);
        EXPECT_TRUE(road.tokens.empty());
    }

    const auto beats = songBeats(4);
    ASSERT_FALSE(beats.empty());
    RoadProposerDef tight;
    tight.searchLimit = 3;
    const RoadProposal cut = proposeRoad(beats, tight);
    EXPECT_FALSE(cut.ok());
    EXPECT_NE(cut.error.find("searched 4 roads"), std::string::npos) << cut.error;

    std::atomic<bool> stop{true};
    RoadProposerDef stopped;
    stopped.stop = &stop;
    const RoadProposal none = proposeRoad(beats, stopped);
    EXPECT_EQ(none.error, "stopped");
    EXPECT_TRUE(none.tokens.empty());
}
