// The game played in a window: the level runner on the window's platform (WindowPlatform.h), each
// frame stepped by real time, drawn and held to the display's rate. A person plays with the mouse, a
// touch or the space bar; with the autopilot the run ends at its result and gives its summary.
#pragma once
#include <optional>
#include <string>

#include "autoplay/LevelRun.h"

namespace app {

// Opens a window and plays `run` in it. Nothing when no display can be opened (`why` says why);
// otherwise the run's summary once the window closed or the run ended.
std::optional<RunResult> playInWindow(LevelRunOptions run, std::string& why);

// The autopilot as a coach: each frame it decides as if it played, but instead of pressing it
// prints "down X Y" / "up X Y" (screen points from the bottom-left) on stdout, for a driver outside
// the game (xdotool) to make with real input. Goes into `run.pilotOverride`.
void coachOnStdout(LevelRunOptions& run);

// Runs `run` for its frames on the fixed frame time with a hidden window and writes the last frame
// as a PNG at the window's size. Throws CommandFailure when there is no display or no file.
// `textSizesFile`, when given, gets one line per text of the frame: its drawn pixel size, a tab
// and the text.
void screenshot(LevelRunOptions run, const std::string& outPng, const std::string& textSizesFile = "");

}  // namespace app
