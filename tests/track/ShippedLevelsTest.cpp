// The levels shipped in assets/: each builds from the game's own data into a road a car can
// drive: it reaches its finish, holds three stars, and no piece lies on another except where a
// loop turn's exit straight crosses its entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "RoadFixture.h"
#include "engine/Settings.h"
#include "engine/Resources.h"
#include "track/CircleWay.h"
#include "track/Curve.h"
#include "track/FinishLine.h"
#include "track/LayoutText.h"
#include "track/RoadGrid.h"
#include "track/SongInfoList.h"
#include "track/Way.h"

using namespace road_test;
using engine::GameObject;

namespace {

// Builds the shipped levels, a fresh world for each, and checks the roads by geometry. The first
// test steps the world once, gathers the road pieces from the children of parentGo, turns them
// into rectangles through footprint and compares those in pairs. The second test builds no road:
// it reads the layout texts and beat lists directly and collects the tokens over twelve levels for
// one last check.
struct Box {
    float x0, y0, x1, y1;
    // Boxes must share more than `shrink` on both axes to count. A piece ending at y = 6 and one
    // starting at 6 only touch: 6 + 0.01 < 6 is false.
    bool overlaps(const Box& o, float shrink) const {
        return x0 + shrink < o.x1 && o.x0 + shrink < x1 && y0 + shrink < o.y1 && o.y0 + shrink < y1;
    }
};

// The position is taken as the piece's centre. A piece without a Curve, the finish line included,
// gets the size of a straight.
Box footprint(GameObject& piece) {
    auto p = piece.transform().position();
    float hw = scenes::kRoadHalfWidth, hl = scenes::kStraightLength / 2;
    if (piece.getComponent<Curve>()) hw = hl = scenes::kCurveSide / 2;
    float r = piece.transform().rotation();
    // 90 and 270 both leave 90 after the division by 180, so width and length swap; 0 and 180
    // leave 0. The one degree of slack absorbs float error.
    bool turned = std::fabs(std::fmod(r, 180.0f) - 90) < 1;
    if (turned) std::swap(hw, hl);
    return {p.x - hw, p.y - hl, p.x + hw, p.y + hl};
}

}  // namespace

TEST_F(RoadTest, ShippedLevelsBuildIntoDrivableRoads) {
    auto songs = SongInfoList::load(engine::Settings::get());
    ASSERT_TRUE(songs);
    ASSERT_GE(songs->songInfos.size(), 3u);
    for (int level = 1; level <= static_cast<int>(songs->songInfos.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::World world;
        auto& b = scenes::addTrackBuilder(world, level);
        world.step(1.0f / 60);
        ASSERT_TRUE(b.parentGo);
        // An index equal to the list's size means no beat is left over once the road is built.
        EXPECT_EQ(b.coinIndex, static_cast<int>(b.timeLines->size()));
        EXPECT_EQ(world.findGameObjectsWithTag("star").size(), 3u);
        EXPECT_EQ(b.flags.size(), 3u);
        const auto& stars = b.levelWays->starsPos;
        EXPECT_TRUE(stars[0] > 0 && stars[0] < stars[1] && stars[1] < stars[2]);

        std::vector<GameObject*> pieces;
        // Pairs are kept as entry, then exit. The lookup below puts the earlier piece first, so
        // the order matters.
        std::set<std::pair<GameObject*, GameObject*>> crossings;
        bool finish = false;
        for (auto* t : b.parentGo->transform().children()) {
            GameObject& o = t->gameObject();
            if (o.getComponent<Way>() || o.getComponent<Curve>() || o.getComponent<FinishLine>()) pieces.push_back(&o);
            finish = finish || o.getComponent<FinishLine>();
            if (auto* loop = o.getComponent<CircleWay>()) crossings.insert({loop->firstWay.get(), loop->endWay.get()});
        }
        EXPECT_TRUE(finish);
        // The stretch from one unit below the car's start up to where the road begins. Piece 0 is
        // exempt from this check.
        const Box opening{-scenes::kRoadHalfWidth, scenes::kCarStart.y - 1, scenes::kRoadHalfWidth, scenes::kRoadStart.y};
        for (size_t i = 0; i < pieces.size(); ++i) {
            Box a = footprint(*pieces[i]);
            if (i > 0) EXPECT_FALSE(a.overlaps(opening, 0.01f)) << "piece " << i << " lies on the opening stretch";
            // Neighbours are left out: for i = 5, j runs from 0 to 3. Writing j + 1 < i avoids i -
            // 1, which would wrap round at i = 0 as both are unsigned.
            for (size_t j = 0; j + 1 < i; ++j) {
                if (crossings.count({pieces[j], pieces[i]})) continue;
                EXPECT_FALSE(a.overlaps(footprint(*pieces[j]), 0.01f)) << "pieces " << j << " and " << i;
            }
        }
    }
}

TEST_F(RoadTest, ShippedLevelsUseEveryTokenKindAndTheFirstThreeStayGentle) {
    const std::vector<std::string> kinds{"line", "left", "right", "lOpsitive", "rOpsitive",
                                         "rCircle", "lCircle", "speedup", "star"};
    std::set<std::string> used;
    auto music = MusicDataList::load();
    ASSERT_TRUE(music);
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        auto text = engine::resources::loadText("WayData/level" + std::to_string(level));
        ASSERT_TRUE(text);
        auto tokens = readLayoutTokens(*text);
        for (const auto& t : tokens) {
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), t), kinds.end()) << "unknown token '" << t << "'";
            used.insert(t);
            // The tutorial levels: no speed-up, no loop.
            if (level <= 3) EXPECT_TRUE(t != "speedup" && t != "rCircle" && t != "lCircle") << t;
        }
        EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "star"), 3);
        // Each song carries exactly its level's beat limit of coin beats.
        ASSERT_TRUE(music->forLevel(level));
        EXPECT_EQ(static_cast<int>(music->forLevel(level)->musicTimeLines.size()),
                  road_grid::kBeatLimits[static_cast<size_t>(level - 1)]);
    }
    // Checked after the loop, since a kind may appear in just one of the levels.
    for (const auto& k : kinds) EXPECT_TRUE(used.count(k)) << k;
}
