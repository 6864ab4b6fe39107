// The settings panel and the offset calibration panel, as an editor would author them: the same
// two over the menu and over the paused run. The calibration opens from the settings panel's
// Calibrate button and stands above it.
#pragma once
#include "engine/GameObject.h"
#include "engine/World.h"

class SettingsPanel;
class CalibrationPanel;

namespace scenes {

struct SettingsObjects {
    SettingsPanel* settings = nullptr;
    CalibrationPanel* calibration = nullptr;
};
// Both panels under `canvas`, hidden.
SettingsObjects buildSettingsPanel(engine::World& world, engine::Transform& canvas);

namespace settings_values {
// The offset calibration panel: a click track at 120 beats a minute, 16 taps.
inline constexpr const char* kCalibrateTitleText = "TAP ON EACH CLICK";
inline constexpr double kCalibrateBpm = 120;
inline constexpr int kCalibrateTaps = 16;
inline constexpr float kRowHeight = 128;
}  // namespace settings_values

}  // namespace scenes
