// The comfort setting `ui.reducedMotion`: no camera shake, no flashing or pulsing, panels that
// appear instead of zooming in, and gentler scene fades.
#pragma once
#include "engine/Settings.h"
#include "engine/World.h"

namespace reduced_motion {
inline constexpr const char* kSetting = "ui.reducedMotion";
inline bool on(const engine::World& world) { return world.settings().getBool(kSetting); }
}  // namespace reduced_motion
