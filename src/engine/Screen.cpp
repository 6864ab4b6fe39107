/*
 * Reads and changes the current world's screen size, keeping no state of its own. Without a world,
 * the size comes from the settings, so readers still get an answer, while setting a size is
 * refused.
 */
#include "engine/Screen.h"

#include <string>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace engine {

Vector2 Screen::configuredSize(const Settings& s) {
    // getInt tests a given value against the key's declared range, 1 to 16384, and throws
    // SettingsError outside it. The numbers here count only when the key is unset.
    int64_t w = s.getInt("window.width", 540), h = s.getInt("window.height", 960);
    if (w < 1 || h < 1 || w > 100000 || h > 100000) {
        log::error("Setting window.width x window.height must be at least 1 x 1 pixel, not " + std::to_string(w) +
                   " x " + std::to_string(h) + "; using 540 x 960");
        w = 540;
        h = 960;
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Screen::size() {
    World* w = World::currentOrNull();
    return w ? w->screenSize() : configuredSize(Settings::get());
}

int Screen::width() { return static_cast<int>(size().x); }
int Screen::height() { return static_cast<int>(size().y); }

void Screen::setSize(int width, int height) {
    if (width < 1 || height < 1) {
        log::error("Screen size must be at least 1 x 1 pixel, not " + std::to_string(width) + " x " +
                   std::to_string(height));
        return;
    }
    World* w = World::currentOrNull();
    if (!w) {
        log::error("Screen size set with no world to show; ignored");
        return;
    }
    w->setScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

}  // namespace engine
