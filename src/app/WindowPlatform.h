// The window's platform, made by app/ once the window is open and before any World: the window
// paints the frames (its renderer), its event pump is the input pump, its pacing to the display's
// rate the frame clock, and the sound device plays. `beforeEachFrame` (may be empty) runs with
// the world ahead of each frame's events (what the window shows besides the game).
#pragma once
#include <functional>
#include <memory>

#include "engine/Platform.h"
#include "engine/sdl/SdlWindow.h"

namespace engine {
class Settings;
}

namespace app {

std::unique_ptr<engine::Platform> windowPlatform(engine::sdl::SdlWindow& window, const engine::Settings& settings,
                                                 std::function<void(engine::World&)> beforeEachFrame = {});

}  // namespace app
