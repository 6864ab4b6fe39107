// The level marker on the road root: where the stars lie and how long the level's song runs.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "track/RoadPieceIndex.h"

class LevelWays : public engine::Component {
public:
    std::vector<float> starsPos;  // music distance of each star, in star-token order
    float totalTimeLine = 0;      // song time of the last beat used
    std::vector<float> checkPoint;  // not used
    // Its pieces by where they lie: what the off-road test looks through.
    RoadPieceIndex pieces;
    // A road laid as the car goes: counts every change of its pieces, and says which of the
    // run's songs is playing (the coins of that song are the ones on the clock).
    int revision = 0;
    int songPlaying = 0;
};
