#include "engine/Screen.h"

#include <string>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine {
namespace {
struct ScreenSize {
    int w = 0, h = 0;
    bool known = false;
};
ScreenSize g_size;

void ensureKnown() {
    if (g_size.known) return;
    g_size.known = true;
    auto& s = Settings::get();
    int64_t w = s.getInt("window.width", 540), h = s.getInt("window.height", 960);
    if (w < 1 || h < 1 || w > 100000 || h > 100000) {
        log::error("Setting window.width x window.height must be at least 1 x 1 pixel, not " + std::to_string(w) +
                   " x " + std::to_string(h) + "; using 540 x 960");
        w = 540;
        h = 960;
    }
    g_size.w = static_cast<int>(w);
    g_size.h = static_cast<int>(h);
}
}  // namespace

int Screen::width() {
    ensureKnown();
    return g_size.w;
}

int Screen::height() {
    ensureKnown();
    return g_size.h;
}

void Screen::setSize(int width, int height) {
    if (width < 1 || height < 1) {
        log::error("Screen size must be at least 1 x 1 pixel, not " + std::to_string(width) + " x " +
                   std::to_string(height));
        return;
    }
    g_size = {width, height, true};
}

}  // namespace engine
