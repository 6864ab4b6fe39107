// The ghost of a level's best run: a see-through car that drives the best replay's path by the
// song's clock beside the player's car. It has no body and no collider, so it touches nothing. At
// the run's end the result panel says how far ahead of or behind the best run the player was.
#pragma once
#include <string>
#include <vector>

#include "autoplay/InputFile.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"

namespace engine {
class World;
}

class GhostCar : public engine::Behaviour {
public:
    std::vector<PathPoint> path;
    int bestCoins = 0;
    double bestAccuracy = 0;
    engine::Ref<engine::ui::TextLabel> verdict;  // on the result panel, filled at the run's end

    void onCreate() override;
    void onUpdate() override;

    // Where the path puts the car at song time `t` (between its points, or at an end), and its
    // heading; `cursor` is where the last look-up ended, so a run forward costs a step or two.
    static PathPoint placeAt(const std::vector<PathPoint>& path, double t, size_t& cursor);

private:
    size_t cursor_ = 0;
    int coins_ = 0;
    bool told_ = false;
};

// "BEST RUN: 3 COINS AHEAD, ACCURACY 2.5% BEHIND" and the like.
std::string aheadOrBehind(int coins, int bestCoins, double accuracy, double bestAccuracy);

// From now on every load of the level scene of a level with a best replay kept gets its ghost,
// unless the setting play.ghost is off.
void installGhost(engine::World& world);
