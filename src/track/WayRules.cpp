/*
 * Works out flag and coin places from music distances without keeping state: the caller passes in
 * the flag count and coin index and carries them on from piece to piece.
 */
#include "track/WayRules.h"

#include "track/RoadGrid.h"

namespace way {

std::optional<float> flagThreshold(int flagsPlaced) {
    switch (flagsPlaced) {
        case 0: return 0.3f;
        case 1: return 0.7f;
        case 2: return 0.9f;
        default: return std::nullopt;
    }
}

std::optional<FlagPlace> checkpointFlag(int flagsPlaced, float musicDist, float totalDistance,
                                        engine::Vector2 currentPos, engine::Vector2 direction) {
    auto threshold = flagThreshold(flagsPlaced);
    if (!threshold) return std::nullopt;
    float a = *threshold;
    float p = musicDist / totalDistance;
    // With a total of 1000 and threshold 0.3, a straight starting at 305 qualifies, since 305 -
    // 11.775 = 293.225 lies below 300.
    if (p > a && (musicDist - kLoopBendsDistance) / totalDistance < a) return FlagPlace{currentPos, musicDist};
    // With the same numbers, a start at 296 reaches 302, so d is 4 and the flag stands 4 along.
    if ((musicDist + 6.0f) / totalDistance > a && p < a) {
        float d = (a - p) * totalDistance;
        return FlagPlace{currentPos + direction * d, musicDist + d};
    }
    return std::nullopt;
}

size_t placeCoins(const std::vector<MusicTimeLine>& timeLines, size_t coinIndex, float musicDist, float length,
                  engine::Vector2 start, engine::Vector2 direct, float speedMulti, std::vector<CoinPlace>& out) {
    while (coinIndex < timeLines.size()) {
        float b = road_grid::kUnitsPerSecond * timeLines[coinIndex].timeline;
        if (musicDist < b && b < musicDist + length) {
            out.push_back({start + direct * ((b - musicDist) * speedMulti), timeLines[coinIndex].timeline});
        } else if (b >= musicDist + length) {
            // Stopping here relies on beats in ascending order.
            break;
        }
        ++coinIndex;
    }
    return coinIndex;
}

}  // namespace way
