// The levels shipped in assets/: each builds from the game's own data into a road a car can
// drive: it reaches its finish, holds three stars, and no piece lies on another except where a
// loop turn's exit straight crosses its entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "RoadFixture.h"
#include "engine/Resources.h"
#include "track/CircleWay.h"
#include "track/Curve.h"
#include "track/FinishLine.h"
#include "track/LayoutText.h"
#include "track/SongInfosSO.h"
#include "track/Way.h"

using namespace road_test;
using engine::GameObject;

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o, float shrink) const {
        return x0 + shrink < o.x1 && o.x0 + shrink < x1 && y0 + shrink < o.y1 && o.y0 + shrink < y1;
    }
};

Box footprint(GameObject& piece) {
    auto p = piece.transform().position();
    float hw = scenes::kRoadHalfWidth, hl = scenes::kStraightLength / 2;
    if (piece.getComponent<Curve>()) hw = hl = scenes::kCurveSide / 2;
    float r = piece.transform().rotation();
    bool turned = std::fabs(std::fmod(r, 180.0f) - 90) < 1;
    if (turned) std::swap(hw, hl);
    return {p.x - hw, p.y - hl, p.x + hw, p.y + hl};
}

}  // namespace

TEST_F(RoadTest, ShippedLevelsBuildIntoDrivableRoads) {
    auto songs = SongInfosSO::shared();
    ASSERT_TRUE(songs);
    ASSERT_GE(songs->songInfos.size(), 3u);
    MusicDataSO::resetShared();
    for (int level = 1; level <= static_cast<int>(songs->songInfos.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::World world;
        auto& b = scenes::addTrackBuilder(world, level);
        world.step(1.0f / 60);
        ASSERT_TRUE(b.parentGo);
        EXPECT_EQ(b.coinIndex, static_cast<int>(b.timeLines->size()));
        EXPECT_EQ(world.findGameObjectsWithTag("star").size(), 3u);
        EXPECT_EQ(b.flags.size(), 3u);
        const auto& stars = b.levelWays->starsPos;
        EXPECT_TRUE(stars[0] > 0 && stars[0] < stars[1] && stars[1] < stars[2]);

        std::vector<GameObject*> pieces;
        std::set<std::pair<GameObject*, GameObject*>> crossings;
        bool finish = false;
        for (auto* t : b.parentGo->transform().children()) {
            GameObject& o = t->gameObject();
            if (o.getComponent<Way>() || o.getComponent<Curve>() || o.getComponent<FinishLine>()) pieces.push_back(&o);
            finish = finish || o.getComponent<FinishLine>();
            if (auto* loop = o.getComponent<CircleWay>()) crossings.insert({loop->firstWay.get(), loop->endWay.get()});
        }
        EXPECT_TRUE(finish);
        const Box opening{-scenes::kRoadHalfWidth, scenes::kCarStart.y - 1, scenes::kRoadHalfWidth, scenes::kRoadStart.y};
        for (size_t i = 0; i < pieces.size(); ++i) {
            Box a = footprint(*pieces[i]);
            if (i > 0) EXPECT_FALSE(a.overlaps(opening, 0.01f)) << "piece " << i << " lies on the opening stretch";
            for (size_t j = 0; j + 1 < i; ++j) {
                if (crossings.count({pieces[j], pieces[i]})) continue;
                EXPECT_FALSE(a.overlaps(footprint(*pieces[j]), 0.01f)) << "pieces " << j << " and " << i;
            }
        }
    }
}

TEST_F(RoadTest, TestLevelsHoldEveryTokenKind) {
    // Level 1 is the every-kind level a whole run plays; level 8 is the longest.
    for (int level : {1, 8}) {
        SCOPED_TRACE(level);
        auto text = engine::resources::loadText("WayData/level" + std::to_string(level));
        ASSERT_TRUE(text);
        auto tokens = readLayoutTokens(*text);
        for (const char* kind : {"line", "left", "right", "lOpsitive", "rOpsitive", "rCircle", "lCircle", "speedup"})
            EXPECT_NE(std::find(tokens.begin(), tokens.end(), kind), tokens.end()) << kind;
        EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "star"), 3);
    }
    MusicDataSO::resetShared();
    auto music = MusicDataSO::shared();
    ASSERT_TRUE(music && music->forLevel(8));
    EXPECT_EQ(music->forLevel(8)->musicTimeLines.size(), 123u);
    const auto& beats = music->forLevel(1)->musicTimeLines;
    EXPECT_NEAR(beats.back().timeline - beats.front().timeline, 60, 2);
}
