// What every simulated platform service shares: the clock, the screen its adverts appear on and
// the list of calls the game made on them (tests compare it).
#pragma once
#include <string>
#include <vector>

#include "engine/sim/AdStage.h"
#include "engine/sim/SimSchedule.h"

namespace engine::sim {

struct SimContext {
    SimSchedule& schedule;
    AdStage& stage;
    std::vector<std::string>& calls;
};

}  // namespace engine::sim
