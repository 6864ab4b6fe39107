// The assist setting (`play.assist`): a gentler game for players still learning the release. It
// shows the hold and release marks on every level and widens the release grades; a run with it
// sets no bests. Read once where a run begins, so turning it over mid-run changes nothing half-way.
#pragma once
#include "engine/Settings.h"
#include "engine/World.h"

namespace play_assist {
inline constexpr const char* kSetting = "play.assist";
// How much wider the release grades are with assist.
inline constexpr double kWindowFactor = 1.5;
inline bool on(const engine::World& world) { return world.settings().getBool(kSetting); }
}  // namespace play_assist
