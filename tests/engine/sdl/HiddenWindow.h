// The game's window for a test: hidden, no vsync, the build's assets; fails the test (and gives
// nullptr) when it cannot open.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Paths.h"
#include "engine/sdl/SdlWindow.h"

inline std::unique_ptr<engine::sdl::SdlWindow> openHiddenWindow() {
    engine::sdl::WindowOptions o;
    o.hidden = true;
    o.invisibleDriverOk = true;
    o.vsync = false;
    o.assetsFolder = engine::paths::assetsFolder();
    std::string why;
    auto window = engine::sdl::SdlWindow::open(o, why);
    EXPECT_TRUE(window) << why;
    return window;
}
