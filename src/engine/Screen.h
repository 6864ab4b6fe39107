// The window's size in pixels, as the game sees it. Screen points are pixels from the bottom-left
// corner, x to the right and y upward (the window backend turns its events into this). Starts at
// the settings `window.width` x `window.height` (540 x 960); the window backend and tests set it.
#pragma once
#include "engine/Math.h"

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    // Sizes below 1 pixel are refused with an error.
    static void setSize(int width, int height);
};

}  // namespace engine
