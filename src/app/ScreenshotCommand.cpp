// `beatsling screenshot --scene NAME [--level N] [--frames N] [--autoplay] --out FILE.png`: runs a
// scene for N frames on the fixed frame time with the window backend (hidden) and writes the last
// frame as a PNG of the window's size. `--layout FILE --beats FILE` plays an author's road, as
// `beatsling play` does.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AuthorFiles.h"
#include "app/Command.h"
#include "replay/GhostCar.h"
#include "app/GameWindow.h"
#include "autoplay/InputFile.h"
#include "common/TagsAndKeys.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/PointerScript.h"
#include "engine/Screen.h"
#include "engine/GameObject.h"
#include "engine/Startup.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

struct ScreenshotOptions {
    std::string scene;
    int level = 1;
    int64_t frames = 120;
    bool autoplay = false;
    std::string out;
    std::string textSizes;  // where to write each text's drawn size
    std::string layoutFile, beatsFile;
    std::vector<std::string> clicks;  // buttons pressed, in order, before the frame is taken
    bool tap = false;                 // one tap on the car: the run starts, and nobody steers it
    int64_t clickFrom = 30;           // the frame of the first click
    bool endless = false;
    float wheel = 0;                  // mouse wheel notches over the screen's middle, after the clicks
    std::string inputFile;            // the run played from an input file's moves
};

// Where the car is on the screen, if the scene has one.
std::optional<engine::Vector2> carOnScreen(engine::World& world) {
    auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
    engine::Camera* camera = engine::Camera::main();
    if (cars.empty() || !camera) return std::nullopt;
    return camera->worldToScreenPoint(cars.front()->transform().position()).xy();
}

// The buttons named are pressed one every quarter second, from half a second unless --click-from says.
constexpr uint64_t kClickEvery = 15;
// The tap on the car: once the HUD's side buttons have slid in and stopped covering the road.
constexpr uint64_t kTapFrame = 120;

int runScreenshot(const ScreenshotOptions& o) {
    if (o.frames < 1 || o.frames > 1000000) throw app::CommandFailure(2, "beatsling screenshot: --frames must be 1 to 1000000");
    engine::startup();
    LevelRunOptions run;
    run.startup = false;
    run.scene = o.scene;
    run.level = o.level;
    run.autoplay = o.autoplay;
    // What a person would see: the level's ghost too, when a best run is kept.
    run.onWorld = installGhost;
    run.untilStopped = true;
    run.maxFrames = static_cast<uint64_t>(o.frames);
    if (!o.layoutFile.empty()) app::readAuthorRoad("beatsling screenshot", o.layoutFile, o.beatsFile, run);
    if (!o.inputFile.empty()) {
        if (o.autoplay || o.tap)
            throw app::CommandFailure(2, "beatsling screenshot: --input plays the run; leave --autoplay and --tap out");
        const std::string text = app::readAuthorFile("beatsling screenshot", o.inputFile, "input");
        try {
            InputFile file = parseInputFile(text);
            if (file.level && *file.level != o.level)
                throw app::CommandFailure(2, "beatsling screenshot: the input file " + o.inputFile + " plays level " +
                                                 std::to_string(*file.level) + ", not " + std::to_string(o.level));
            run.inputMoves = std::move(file.moves);
        } catch (const InputFileError& e) {
            throw app::CommandFailure(1, "beatsling screenshot: the input file " + o.inputFile + ": " + e.what());
        }
    }
    if (o.tap && o.autoplay) throw app::CommandFailure(2, "beatsling screenshot: --tap starts the run for nobody; the autopilot starts its own");
    if (o.tap && !o.clicks.empty()) throw app::CommandFailure(2, "beatsling screenshot: --tap and --click cannot be used together");
    if (o.tap) {
        run.pilotOverride = [](engine::World& world, engine::PointerScript& pointer) {
            if (engine::Time::frameCount() != kTapFrame) return false;
            if (auto at = carOnScreen(world)) pointer.hold(1, *at);
            return false;
        };
    }
    if (!o.clicks.empty()) {
        if (o.clickFrom < 1 || o.clickFrom > o.frames)
            throw app::CommandFailure(2, "beatsling screenshot: --click-from must be a frame from 1 to --frames");
        const uint64_t firstClick = static_cast<uint64_t>(o.clickFrom);
        if (firstClick + kClickEvery * o.clicks.size() > static_cast<uint64_t>(o.frames))
            throw app::CommandFailure(2, "beatsling screenshot: --frames must leave time for the clicks (" +
                                             std::to_string(firstClick + kClickEvery * o.clicks.size()) + ")");
        auto clicks = std::make_shared<std::vector<std::string>>(o.clicks);
        run.pilotOverride = [clicks, firstClick](engine::World& world, engine::PointerScript&) {
            const uint64_t frame = engine::Time::frameCount();
            if (frame < firstClick || (frame - firstClick) % kClickEvery != 0) return false;
            const uint64_t i = (frame - firstClick) / kClickEvery;
            if (i >= clicks->size()) return false;
            const std::string& name = (*clicks)[i];
            engine::GameObject* go = world.find(name);
            engine::ui::Button* button = go ? go->getComponent<engine::ui::Button>() : nullptr;
            if (!button) throw app::CommandFailure(1, "beatsling screenshot: no button named " + name + " to click");
            button->click();
            return false;
        };
    }
    run.endless = o.endless;
    if (o.wheel != 0) {
        // After the clicks (or at --click-from), over the middle of the screen.
        const uint64_t at = static_cast<uint64_t>(o.clickFrom) + kClickEvery * o.clicks.size();
        auto before = run.pilotOverride;
        const float lines = o.wheel;
        run.pilotOverride = [before, at, lines](engine::World& world, engine::PointerScript& pointer) {
            if (engine::Time::frameCount() == at) world.input().wheel(engine::Screen::size() * 0.5f, lines);
            return before ? before(world, pointer) : false;
        };
    }
    try {
        app::screenshot(run, o.out, o.textSizes);
    } catch (const std::invalid_argument& e) {
        throw app::CommandFailure(2, std::string("beatsling screenshot: ") + e.what());
    }
    return 0;
}

app::CommandRegistration registration([](CLI::App& root) {
    auto options = std::make_shared<ScreenshotOptions>();
    CLI::App* cmd = root.add_subcommand("screenshot", "Run a scene for some frames and write its last frame as a PNG");
    cmd->add_option("--scene", options->scene, "scene name (Main, ...)")->required();
    cmd->add_option("--level", options->level, "level number (default 1)")->check(CLI::Range(1, 1000000));
    cmd->add_option("--frames", options->frames, "frames to run (default 120)");
    cmd->add_flag("--autoplay", options->autoplay, "the autopilot holds and releases");
    cmd->add_option("--input", options->inputFile, "play the run from an input file's moves (its level: --level)");
    cmd->add_option("--click", options->clicks, "press the button of this object name (repeatable, in order)");
    cmd->add_option("--click-from", options->clickFrom, "the frame of the first click (default 30; one every 15 frames)");
    cmd->add_flag("--endless", options->endless, "an endless run instead of a level");
    cmd->add_option("--wheel", options->wheel, "turn the mouse wheel this many notches (negative: down the list) after the clicks");
    cmd->add_flag("--tap", options->tap, "tap the car once at two seconds: the run starts and nobody steers (a crash)");
    cmd->add_option("--out", options->out, "the PNG file to write")->required();
    cmd->add_option("--text-sizes", options->textSizes,
                    "also write each text of the frame with its drawn size in pixels (a legibility check)");
    auto* layout = cmd->add_option("--layout", options->layoutFile, "a level layout text of your own");
    auto* beats = cmd->add_option("--beats", options->beatsFile, "its beat list: one beat time in seconds per line");
    layout->needs(beats);
    beats->needs(layout);
    cmd->callback([options] { app::commandStatus() = runScreenshot(*options); });
});

}  // namespace
