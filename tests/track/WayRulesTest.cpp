// The builder's rules on their own: reading layout texts, the bend table, checkpoint flags and
// coin placement by music distance.
#include <gtest/gtest.h>

#include <cmath>

#include "track/LayoutText.h"
#include "track/WayGeometry.h"
#include "track/WayRules.h"

using engine::Vector2;

namespace {

MusicTimeLine beat(float t) {
    MusicTimeLine b;
    b.timeline = t;
    return b;
}

std::vector<MusicTimeLine> beatsAt(std::initializer_list<float> musicDistances) {
    std::vector<MusicTimeLine> out;
    for (float d : musicDistances) out.push_back(beat(d / 7.0f));
    return out;
}

// A song time whose 7 x t is exactly `d` in float arithmetic, for boundary beats.
float exactTimeFor(float d) {
    float t = d / 7.0f;
    for (int i = 0; i < 64 && 7.0f * t != d; ++i) t = std::nextafter(t, 7.0f * t < d ? 1e9f : -1e9f);
    EXPECT_EQ(7.0f * t, d) << "no float t with 7t == " << d;
    return t;
}

}  // namespace

TEST(LayoutText, SplitsAtCommasAfterDroppingSpacesAndLineBreaks) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"line,left,star", {"line", "left", "star"}},
        {" line ,\r\n left,\n\nstar ", {"line", "left", "star"}},
        {"", {""}},
        {"line,,left,", {"line", "", "left", ""}},
        {"line\t,Line,LINE", {"line\t", "Line", "LINE"}},
        {"li ne", {"line"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readLayoutTokens(c.text), c.tokens) << "text: [" << c.text << "]";
}

TEST(WayGeometry, QuarterBendTable) {
    struct Case {
        Vector2 turn, travelling;
        float rotation;
        Vector2 next;
    };
    const Case cases[] = {
        {way::kLeft, way::kUp, 0, way::kLeft},      {way::kLeft, way::kRight, 270, way::kUp},
        {way::kLeft, way::kDown, 180, way::kRight}, {way::kLeft, way::kLeft, 90, way::kDown},
        {way::kRight, way::kUp, 90, way::kRight},   {way::kRight, way::kRight, 0, way::kDown},
        {way::kRight, way::kDown, 270, way::kLeft}, {way::kRight, way::kLeft, 180, way::kUp},
    };
    for (const auto& c : cases) {
        auto t = way::curveTurn(c.turn, c.travelling);
        EXPECT_TRUE(t.known);
        EXPECT_EQ(t.rotation, c.rotation);
        EXPECT_TRUE(t.direction == c.next) << c.turn.x << " travelling " << c.travelling.x << "," << c.travelling.y;
    }
    auto odd = way::curveTurn(way::kLeft, Vector2{0.6f, 0.8f});
    EXPECT_FALSE(odd.known);
    EXPECT_TRUE(odd.direction == (Vector2{0.6f, 0.8f}));
    EXPECT_FALSE(way::curveTurn(Vector2{0, 0}, way::kUp).known);
}

TEST(WayRules, CoinsOnlyStrictlyInsideThePiece) {
    // Piece from music distance 12.083 to 18.083, travelling up from (0, 5.853).
    const float start = 12.083f, end = start + 6;
    std::vector<MusicTimeLine> beats = {
        beat(1.0f),                 // before the road: skipped
        beat(exactTimeFor(start)),  // exactly at the piece's start: skipped
        beat(14.0f / 7),            // inside
        beat(exactTimeFor(end)),    // exactly at its end: belongs to no piece
        beat(20.0f / 7),
    };
    std::vector<way::CoinPlace> coins;
    size_t next = way::placeCoins(beats, 0, start, 6, Vector2{0, 5.853f}, way::kUp, 1, coins);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_NEAR(coins[0].position.y, 5.853f + (14.0f - start), 1e-4);
    EXPECT_FLOAT_EQ(coins[0].timeLine, 2.0f);
    EXPECT_EQ(next, 3u) << "the boundary beat stays for the next piece";

    // The next piece starts at the boundary: it skips that beat and takes the one after.
    coins.clear();
    next = way::placeCoins(beats, next, end, 6, Vector2{0, 11.853f}, way::kUp, 1, coins);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_FLOAT_EQ(coins[0].timeLine, 20.0f / 7);
    EXPECT_EQ(next, 5u);
}

TEST(WayRules, BeatOnABendIsSkippedAndFastPiecesStretchTheSpacing) {
    // A bend took music distance 100..103.925 without placing coins; the next piece skips its beat.
    auto beats = beatsAt({101.5f, 105.0f});
    std::vector<way::CoinPlace> coins;
    size_t next = way::placeCoins(beats, 0, 103.925f, 6, Vector2{0, 0}, way::kRight, 1, coins);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(next, 2u);
    EXPECT_NEAR(coins[0].position.x, 105.0f - 103.925f, 1e-4);

    // On a fast piece (L = 2, F = 3) a beat 1 after the start lies 3 road units along.
    coins.clear();
    auto fast = beatsAt({101.0f, 102.5f});
    next = way::placeCoins(fast, 0, 100, 2, Vector2{0, 0}, way::kUp, 3, coins);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_NEAR(coins[0].position.y, 3.0f, 1e-4);
    EXPECT_EQ(next, 1u);
}

TEST(WayRules, CheckpointThresholds) {
    const float total = 1000;
    struct Case {
        const char* what;
        int flagsPlaced;
        float musicDist;
        bool placed;
        float flagDist;  // music distance of the flag
        float along;     // road units from the straight's start
    };
    const Case cases[] = {
        {"30% falls on this straight", 0, 297, true, 300, 3},
        {"70% falls on this straight", 1, 695, true, 700, 5},
        {"90% falls on this straight", 2, 899.5f, true, 900, 0.5f},
        {"threshold still ahead", 0, 290, false, 0, 0},
        {"passed on the bends just built", 0, 305, true, 305, 0},
        {"passed just within 11.775", 1, 711.7f, true, 711.7f, 0},
        {"passed more than 11.775 ago", 1, 712, false, 0, 0},
        {"a fourth flag never comes", 3, 995, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto flag = way::checkpointFlag(c.flagsPlaced, c.musicDist, total, Vector2{10, 20}, way::kLeft);
        ASSERT_EQ(flag.has_value(), c.placed) << c.what;
        if (!flag) continue;
        EXPECT_NEAR(flag->musicDist, c.flagDist, 1e-3) << c.what;
        EXPECT_NEAR(flag->position.x, 10 - c.along, 1e-3) << c.what;
        EXPECT_NEAR(flag->position.y, 20, 1e-6) << c.what;
    }
}
