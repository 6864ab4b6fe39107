// The road proposer: the roads it proposes for the shipped songs' beats build into drivable
// roads with every beat consumed, three stars and the finish; it is deterministic and the same on
// a worker thread; bad beat lists and a stopped search come back as errors, never a road; aimed
// at a song's eighth notes, the car's ideal releases fall on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "RoadFixture.h"
#include "autoplay/LevelRun.h"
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

// Aimed at the song's eighth notes, a fast song's road has the car's ideal releases (as the
// autopilot's run finds them) on the grid at the share asked for, far above the unaimed road's,
// and every beat still gets its coin.
TEST(RoadProposer, AimedBendsReleaseOnTheSongsEighthNotes) {
    auto music = MusicDataList::load();
    ASSERT_TRUE(music && music->forLevel(10));
    const MusicData& song = *music->forLevel(10);
    ASSERT_GT(song.bpm, 0);
    std::vector<double> beats;
    std::vector<float> beatsAsRun;
    for (const auto& b : song.musicTimeLines) beats.push_back(b.timeline), beatsAsRun.push_back(b.timeline);
    RoadProposerDef aimed;
    aimAtEighths(aimed, song.bpm, beats.front());
    EXPECT_NEAR(aimed.gridSeconds, 0.2, 1e-9);  // 150 quarter notes a minute

    auto shareOnGrid = [&](const RoadProposerDef& def) {
        const RoadProposal road = proposeRoad(beats, def);
        EXPECT_TRUE(road.ok()) << road.error;
        LevelRunOptions run;
        run.level = 10;
        run.startup = false;
        run.layoutText = layoutTextOf(road.tokens);
        run.beats = beatsAsRun;
        const RunResult r = runLevel(run);
        EXPECT_EQ(r.outcome, RunOutcome::Won);
        EXPECT_EQ(r.coins, static_cast<int>(beats.size()));
        EXPECT_FALSE(r.idealReleases.empty());
        int on = 0;
        for (double t : r.idealReleases) on += onGrid(t, aimed.gridSeconds, aimed.gridOriginSeconds, aimed.gridWindowSeconds);
        // The proposer's own count of bends and of releases it aimed on the grid is the game's.
        EXPECT_EQ(road.bends, static_cast<int>(r.idealReleases.size()));
        if (def.gridSeconds > 0) EXPECT_NEAR(road.bendsOnGrid, on, 1);
        return static_cast<double>(on) / static_cast<double>(std::max<size_t>(1, r.idealReleases.size()));
    };
    const double unaimed = shareOnGrid({});
    const double share = shareOnGrid(aimed);
    EXPECT_GE(share, 0.75);
    EXPECT_GT(share, unaimed + 0.3);
}

TEST(RoadProposer, GridMomentsWithinTheWindow) {
    struct Case {
        double t, grid, origin, window;
        bool on;
    };
    const Case cases[] = {
        {1.0, 0.25, 0.0, 0.0225, true},    {1.02, 0.25, 0.0, 0.0225, true},  {1.03, 0.25, 0.0, 0.0225, false},
        {1.23, 0.25, 0.0, 0.0225, true},   {0.3, 0.25, 0.55, 0.0225, true},  {0.42, 0.25, 0.55, 0.0225, false},
        {1.0, 0.0, 0.0, 0.0225, false},    // no grid
    };
    for (const auto& c : cases) EXPECT_EQ(onGrid(c.t, c.grid, c.origin, c.window), c.on) << c.t << " on " << c.grid;
}
