// The size in pixels of the screen the current world is shown on, as the game sees it. Screen
// points are pixels from the bottom-left corner, x to the right and y upward (the window backend
// turns its events into this). Each World starts at the settings `window.width` x
// `window.height` (540 x 960); the window backend and tests set it on the world.
#pragma once
#include "engine/Math.h"

namespace engine {

class Settings;

class Screen {
public:
    static int width();
    static int height();
    static Vector2 size();
    // Sizes below 1 pixel are refused with an error; so is a call with no world.
    static void setSize(int width, int height);
    // The size the settings give (540 x 960 when unset; an out-of-range setting is an error).
    static Vector2 configuredSize(const Settings& settings);
};

}  // namespace engine
