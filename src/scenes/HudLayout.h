// The level scene's user interface: the HUD canvas with every widget the HUD controller, the
// progress bar and the result panels bind, the pause panel and the sound switch, laid out on the
// 1080 x 1920 reference canvas. Buttons are bound to the run controller given.
#pragma once
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/World.h"

class GameManager;
class LosePanel;
class SwitchSoundToggle;
class TimingMarks;
class UIManager;
class WinPanel;

namespace scenes {

struct HudObjects {
    UIManager* ui = nullptr;
    LosePanel* losePanel = nullptr;
    WinPanel* winPanel = nullptr;
    SwitchSoundToggle* soundToggle = nullptr;
    engine::GameObject* pausePanel = nullptr;
    TimingMarks* timingMarks = nullptr;
};

HudObjects buildHud(engine::World& world, engine::Ref<GameManager> runController);

namespace hud_values {

// The side buttons stand at one anchored x, one slide distance (UIManager.d_transform, 220)
// short of their shown place at the left edge.
inline constexpr float kSideButtonX = 110 - 220;
inline constexpr float kSideButtonSize = 160;
inline constexpr float kShopButtonY = 300, kNoAdButtonY = 100, kSettingButtonY = -100;
// Progress bar at the top centre: a 300 long track whose slots end at its right end.
inline constexpr float kBarLength = 300, kBarHeight = 24;
inline constexpr float kBarTop = -90;
inline constexpr float kStarSlotSize = 48;
inline constexpr int kStarSlots = 3;
// The flying star's drawn size (the HUD scales it to 2 and then to 0.46875).
inline constexpr float kFlyingStarSize = 96;
// Where the early / late marks pop up: under the progress bar.
inline constexpr float kTimingMarkY = -190;
// An endless run's score under the bar, and its line of coins, accuracy and best under that.
inline constexpr float kEndlessScoreY = -175, kEndlessLineY = -250;
inline const engine::Color kTimingMarkBacking{0.06f, 0.05f, 0.09f, 0.75f};
// Behind TAP TO START, over any road.
inline const engine::Color kPromptBacking{0.06f, 0.05f, 0.09f, 0.7f};
// The result panel's histogram: a faint backdrop with the beat window (its middle three bars) lit.
inline const engine::Color kHistogramBackdrop{1, 1, 1, 0.08f};
inline const engine::Color kHistogramBeatWindow{0.2f, 0.85f, 0.55f, 0.15f};
inline const engine::Color kDimming{0, 0, 0, 0.45f};
inline const engine::Color kPanelShade{0, 0, 0, 0.7f};

}  // namespace hud_values

}  // namespace scenes
