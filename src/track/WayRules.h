// The builder's music-distance rules, kept apart from the scene objects so they can be checked
// on their own: where a checkpoint flag goes, and which beats get a coin on a piece and where.
#pragma once
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "track/MusicDataList.h"

namespace way {

constexpr int kMaxFlags = 3;
constexpr float kLoopBendsDistance = 11.775f;  // three quarter bends: how far back a passed threshold is caught

// The fraction of the level's music distance at which flag number `flagsPlaced` (0, 1, 2) goes;
// none once three are placed.
std::optional<float> flagThreshold(int flagsPlaced);

struct FlagPlace {
    engine::Vector2 position;
    float musicDist = 0;
};

// The flag a coin straight starting at `currentPos` (music distance `musicDist`) receives: at its
// start when the threshold was passed within the last 11.775 (on the bends just built), or on the
// straight where the threshold falls; none otherwise.
std::optional<FlagPlace> checkpointFlag(int flagsPlaced, float musicDist, float totalDistance,
                                        engine::Vector2 currentPos, engine::Vector2 direction);

struct CoinPlace {
    engine::Vector2 position;
    float timeLine = 0;
};

// The coins of one piece: every beat from `coinIndex` on whose music distance lies strictly
// inside (musicDist, musicDist + length), at start + direct x (distance - musicDist) x speedMulti.
// Beats at or before musicDist (on a bend, or before the road) are skipped without a coin; the
// first beat at or beyond the end stays for a later piece. Returns the next coinIndex.
size_t placeCoins(const std::vector<MusicTimeLine>& timeLines, size_t coinIndex, float musicDist, float length,
                  engine::Vector2 start, engine::Vector2 direct, float speedMulti, std::vector<CoinPlace>& out);

}  // namespace way
