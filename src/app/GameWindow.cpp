/*
 * Runs levels against an SDL window, visible for play and hidden for a picture, and can have the
 * autopilot print its moves instead of making them. playInWindow and screenshot both open the
 * window first, hang their extras on the run as callbacks, and leave the frames to runLevel. Those
 * callbacks hold the window by reference, so it has to outlive the run. coachOnStdout opens
 * nothing: it fills in `pilotOverride`, so it has to be called before the run is handed on by
 * value.
 */
#include "app/GameWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/Command.h"
#include "app/HeadlessPlatform.h"
#include "app/WindowPlatform.h"
#include "autoplay/Autopilot.h"
#include "common/TagsAndKeys.h"
#include "engine/AdvertOverlay.h"
#include "engine/Camera.h"
#include "engine/Files.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/AudioBackend.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Platform.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sim/PlatformSimulation.h"
#include "hud/LosePanel.h"
#include "run/GameManager.h"

namespace app {

namespace {

engine::sdl::WindowOptions windowOptions(bool hidden) {
    engine::sdl::WindowOptions o;
    o.width = engine::Screen::width();
    o.height = engine::Screen::height();
    o.hidden = hidden;
    o.invisibleDriverOk = hidden;
    o.assetsFolder = engine::paths::assetsFolder();
    o.fontFolder = engine::Settings::get().getString("window.fontFolder");
    o.scale = static_cast<float>(engine::Settings::get().getNumber("window.scale", 0));
    return o;
}

// A key or a controller button holds the pointer where the car is, as a finger on the car would;
// where no car plays (the menus) they navigate instead.
std::optional<engine::Vector2> carOnScreen(engine::World& world) {
    auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
    engine::Camera* camera = engine::Camera::main();
    // The car is tested before the camera: without a car there is no point to give, while a car
    // without a main camera still gets the middle of the screen.
    if (cars.empty()) return std::nullopt;
    if (!camera) return engine::Screen::size() * 0.5f;
    return camera->worldToScreenPoint(cars.front()->transform().position()).xy();
}

// The simulated adverts show in the window as a full-screen picture with a countdown.
void showAdvertsIn(engine::World& world) {
    auto& overlay = world.service<engine::AdvertOverlay>();
    // playInWindow calls this on each frame; once a source is set the rest is skipped, so the two
    // callbacks are installed once.
    if (overlay.source) return;
    overlay.source = [&world]() -> std::optional<engine::OnScreenAdvert> {
        // The simulation is looked up at each call instead of being captured, and a world without
        // one simply shows no advert.
        auto* sim = world.findService<engine::sim::PlatformSimulation>();
        if (!sim) return std::nullopt;
        auto shown = sim->stage().onScreen();
        if (shown.empty()) return std::nullopt;
        // Of several adverts on the screen the last in the list is shown; the empty check above is
        // what makes back() valid.
        const auto& ad = shown.back();
        engine::OnScreenAdvert out;
        out.title = ad.kind == engine::sim::SimAdKind::RewardedVideo ? "Rewarded advert" : "Advert";
        out.detail = "network " + std::string(engine::sim::networkName(ad.network));
        out.secondsLeft = ad.secondsLeft;
        return out;
    };
    overlay.close = [&world] {
        if (auto* sim = world.findService<engine::sim::PlatformSimulation>()) sim->stage().closeNow();
    };
}

// F12: the frame as a PNG in the data folder, screenshot-1.png, -2, ... (the first name free).
void saveScreenshot(engine::sdl::SdlWindow& window, engine::World& world) {
    // The search starts from 1 at each request, so a gap is filled first: with 1 and 3 present,
    // the next picture is 2. It returns after the first free name whether or not the write worked.
    for (int n = 1; n < 10000; ++n) {
        std::string path = engine::paths::dataFile("screenshot-" + std::to_string(n) + ".png");
        if (std::filesystem::exists(path)) continue;
        std::string error;
        if (window.savePng(*world.drawList(), path, error))
            engine::log::info("screenshot written to " + path);
        else
            engine::log::warning("no screenshot: " + error);
        return;
    }
}

}  // namespace

std::optional<RunResult> playInWindow(LevelRunOptions run, std::string& why) {
    // Declared before the platform, so it is destroyed after it: the platform's frame hook refers
    // to this window.
    std::unique_ptr<engine::sdl::SdlWindow> window = engine::sdl::SdlWindow::open(windowOptions(false), why);
    if (!window) return std::nullopt;
    engine::sdl::SdlWindow& shown = *window;
    // What the window does each frame besides the game: the space bar at the car, the adverts
    // over the game, F12's picture of the frame before.
    std::unique_ptr<engine::Platform> platform =
        windowPlatform(shown, engine::Settings::get(), [&shown](engine::World& world) {
            // The hook runs each frame, so the position callback is set only while it is empty. It
            // refers to this world and must not be called once the world is gone.
            if (!shown.buttonPosition) shown.buttonPosition = [&world] { return carOnScreen(world); };
            showAdvertsIn(world);
            if (shown.takeScreenshotRequest()) saveScreenshot(shown, world);
        });
    // The window lives longer than the world, so the callback that refers to the world is taken
    // away first. An empty callback also lets the frame hook install a new one for a later world.
    run.beforeWorldEnds = [&shown](engine::World&) { shown.buttonPosition = nullptr; };
    return runLevel(run, *platform);
}

void coachOnStdout(LevelRunOptions& run) {
    struct Coach {
        Autopilot pilot;
        engine::PointerScript hand;
        engine::Input scratch;  // takes the hand's moves; the game never reads it
        bool held = false;
        bool ended = false;
    };
    // Shared ownership, because the run options are copied when passed by value: each copy of the
    // callback must drive the same pilot and see the same flags.
    auto coach = std::make_shared<Coach>();
    run.pilotOverride = [coach](engine::World& world, engine::PointerScript&) {
        coach->pilot.beforeFrame(world, coach->hand);
        // The pilot has just written its decision into `hand`; feeding it for this frame comes
        // before held() and lastPosition() are read below.
        coach->hand.feed(coach->scratch, engine::Time::frameCount());
        // Only a change is printed: a press held for 40 frames gives one "down" line and, at its
        // end, one "up" line.
        if (coach->hand.held() != coach->held) {
            coach->held = coach->hand.held();
            engine::Vector2 at = coach->hand.lastPosition();
            std::printf("%s %.1f %.1f\n", coach->held ? "down" : "up", static_cast<double>(at.x), static_cast<double>(at.y));
            // Output to a pipe is buffered in blocks; without the flush the driver would get the
            // move too late to make it.
            std::fflush(stdout);
        }
        // The panel stays up over many frames; `ended` keeps "result" to a single line.
        if (!coach->ended) {
            GameManager* gm = GameManager::of(world);
            LosePanel* panel = gm ? gm->losePanel.get() : nullptr;
            if (panel && panel->gameObject().activeInHierarchy()) {
                coach->ended = true;
                std::printf("result\n");
                std::fflush(stdout);
            }
        }
        return true;
    };
}

void screenshot(LevelRunOptions run, const std::string& outPng, const std::string& textSizesFile) {
    std::string why;
    std::unique_ptr<engine::sdl::SdlWindow> window = engine::sdl::SdlWindow::open(windowOptions(true), why);
    if (!window) throw CommandFailure(1, "beatsling screenshot: " + why);
    // Errors met inside the callback wait here and are thrown after runLevel has returned, so they
    // don't unwind through the level runner. Empty means success.
    std::string failure;
    // Headless frames; before each, the run's world is fitted to the window's size in pixels (its
    // scale included), so it draws at that size.
    struct FitToWindow : engine::InputPump {
        explicit FitToWindow(engine::sdl::SdlWindow& w) : window(w) {}
        void pump(engine::World& world) override { window.fitWorld(world); }
        engine::sdl::SdlWindow& window;
    };
    std::unique_ptr<engine::Platform> platform = headlessPlatform();
    platform->input = std::make_unique<FitToWindow>(*window);
    // The last point at which the world's draw list still exists, which makes the picture the
    // run's final frame.
    run.beforeWorldEnds = [&](engine::World& world) {
        showAdvertsIn(world);
        if (!window->savePng(*world.drawList(), outPng, failure)) {
            // The prefix also makes the string non-empty, which is what the test after runLevel
            // looks for.
            failure = "beatsling screenshot: " + failure;
            return;
        }
        if (textSizesFile.empty()) return;
        std::string lines;
        char size[32];
        // Read after savePng, so the list belongs to the picture just written. A text "Play" drawn
        // at 24 pixels becomes "24.0", a tab and "Play".
        for (const auto& t : window->painter().drawnTexts()) {
            std::snprintf(size, sizeof size, "%.1f\t", static_cast<double>(t.pixels));
            lines += size + t.text + "\n";
        }
        try {
            engine::files::writeWhole(textSizesFile, lines);
        } catch (const std::exception& e) {
            failure = std::string("beatsling screenshot: ") + e.what();
        }
    };
    runLevel(run, *platform);
    if (!failure.empty()) throw CommandFailure(1, failure);
}

}  // namespace app
