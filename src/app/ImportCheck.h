// The check a player's imported road must pass before it is kept: the level author's report on it
// (the road built, its coins, flags, stars, finish, nothing overlapping) and the autopilot's run,
// which must win with its coins on their beats. The run keeps its progress in a store of its own in
// a temporary folder, so the check pays the player nothing. Safe on a worker thread: each check
// makes its own World and store.
#pragma once
#include "import/SongImport.h"

namespace app {

import::RoadCheck importRoadCheck(const std::atomic<bool>* stop = nullptr);

}  // namespace app
