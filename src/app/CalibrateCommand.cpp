// `beatsling calibrate [--taps N]`: the audio offset calibration. Plays a click track at 120 beats
// a minute on the sound device in a window; the player taps on each click (a click, a touch or the
// space bar; Enter in the terminal when no window opens); prints {"offsetMs": f, "spreadMs": f, "taps": n} and writes audio.offsetMs to the
// settings file. `--headless --tap-errors-ms LIST` runs it without a device, the scripted pointer
// tapping each click that many milliseconds late (negative: early).
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/Command.h"
#include "app/HeadlessPlatform.h"
#include "app/SoundDevice.h"
#include "app/WindowPlatform.h"
#include "engine/AudioBackend.h"
#include "engine/Canvas.h"
#include "engine/Paths.h"
#include "engine/Platform.h"
#include "engine/Screen.h"
#include "engine/TextLabel.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/Startup.h"
#include "engine/World.h"
#include "engine/FrameLoop.h"
#include "engine/ProgramServices.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/sdl/SdlWindow.h"
#include "music/OffsetCalibration.h"
#include "scenes/UiParts.h"

namespace {

// Filled in by the parser; runCalibrate checks the values and how they combine.
struct CalibrateOptions {
    int taps = 16;
    bool headless = false;
    std::string tapErrors;
};

// One click every 60 / 120 = 0.5 s; the error limit in parseErrors is half of this beat.
constexpr double kBpm = 120;

// Splits the list at commas and stops at the first bad item. std::stod skips spaces before a
// number and the loop below skips those after it, so "12, -8 " gives 12 and -8. An empty text
// gives an empty list.
std::vector<double> parseErrors(const std::string& text) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t used = 0;
        double v = 0;
        try {
            v = std::stod(item, &used);
        } catch (const std::exception&) {
            // No character counts as used, so an item such as "abc" fails the length test below.
            used = 0;
        }
        while (used < item.size() && item[used] == ' ') ++used;
        // Comparing used with the item's length refuses trailing text such as "12ms". The limit is
        // half a beat, 250 ms: further off, a tap would be nearer to another click. It also keeps
        // the first tap later than 250 ms, so its frame number cannot fall below zero.
        if (item.empty() || used != item.size() || !std::isfinite(v) || std::abs(v) >= 250)
            throw app::CommandFailure(2, "beatsling calibrate: --tap-errors-ms: \"" + item +
                                             "\" is not a number of milliseconds between -250 and 250");
        out.push_back(v);
    }
    return out;
}

// The result is the one line written to stdout; the prompts and failures go to stderr, so a script
// can read stdout as JSON.
void print(const OffsetCalibration::Result& r) {
    rapidjson::OStreamWrapper out(std::cout);
    rapidjson::Writer<rapidjson::OStreamWrapper> w(out);
    // RapidJSON cuts further digits off instead of rounding: 12.349 is written as 12.34.
    w.SetMaxDecimalPlaces(2);
    w.StartObject();
    w.Key("offsetMs");
    w.Double(r.offsetMs);
    w.Key("spreadMs");
    w.Double(r.spreadMs);
    w.Key("taps");
    w.Int(r.taps);
    w.EndObject();
    std::cout << '\n';
    std::cout.flush();
}

// Shared by the scripted, window and terminal runs. The tap count and tempo are set here, before
// the caller starts it with Begin. The reference must not be used after the world is gone.
OffsetCalibration& addCalibration(engine::World& world, int taps) {
    engine::GameObject& go = world.createObject("Calibration");
    auto& calibration = go.addComponent<OffsetCalibration>();
    calibration.clicks = &go.addComponent<engine::AudioSource>();
    calibration.tapsWanted = taps;
    calibration.bpm = kBpm;
    return calibration;
}

// The scripted pointer taps click k + 1 (the first at 0.5 s) errors[k] ms off, on 1 ms frames.
OffsetCalibration::Result runScripted(int taps, const std::vector<double>& errors) {
    engine::World world;  // on the program's headless platform
    engine::HeadlessDriver driver(world, 0.001f);
    auto& calibration = addCalibration(world, taps);
    calibration.Begin();
    const double beat = 60 / kBpm;
    // For click 1 with an error of 20 ms: (0.5 + 0.02) * 1000 = 520, less 1 gives frame 519, which
    // ends at 520 ms.
    for (size_t k = 0; k < errors.size(); ++k) {
        // A press fed before frame F is read in it, at the end of its millisecond.
        auto frame = static_cast<uint64_t>(std::llround(((k + 1) * beat + errors[k] / 1000) * 1000)) - 1;
        driver.pointer().pressAt(frame, {0, 0});
        // The release on the next frame makes each tap a separate press instead of one long hold.
        driver.pointer().releaseAt(frame + 1);
    }
    // Frames are 1 ms, so the limit allows two beats beyond the last click: 16 taps give 18 * 0.5
    // * 1000 = 9000 frames, while the last click comes at 8000 ms.
    driver.runUntil([&] { return calibration.result().has_value(); }, static_cast<int>((taps + 2) * beat * 1000));
    if (!calibration.result()) throw app::CommandFailure(1, "beatsling calibrate: the scripted taps did not finish");
    return *calibration.result();
}

// In a window on the sound device: a tap is a click, a touch or the space bar.
std::optional<OffsetCalibration::Result> runInWindow(int taps, std::string& why) {
    engine::sdl::WindowOptions wo;
    wo.width = engine::Screen::width();
    wo.height = engine::Screen::height();
    wo.title = "beatsling: calibrate";
    wo.assetsFolder = engine::paths::assetsFolder();
    wo.fontFolder = engine::Settings::get().getString("window.fontFolder", wo.fontFolder);
    wo.scale = static_cast<float>(engine::Settings::get().getNumber("window.scale", 0));
    // Without a window, the reason is left in why and the empty result sends runCalibrate to the
    // terminal instead.
    std::unique_ptr<engine::sdl::SdlWindow> window = engine::sdl::SdlWindow::open(wo, why);
    if (!window) return std::nullopt;
    // The platform is built on the window, and the world below uses the platform through a plain
    // pointer. Declared in this order, they are destroyed in reverse: world, platform, window.
    std::unique_ptr<engine::Platform> platform = app::windowPlatform(*window, engine::Settings::get());
    // A copy of the installed services in which only the platform is replaced, so this world draws
    // and plays through the window while the program's own set is unchanged.
    engine::ProgramServices program = engine::installedProgram();
    program.platform = platform.get();
    engine::World world(program);
    scenes::ui_parts::mainCamera(world, engine::Color{0.08f, 0.09f, 0.14f, 1});
    engine::Canvas& canvas = scenes::ui_parts::canvasRoot(world, "Calibration screen");
    scenes::ui_parts::label(scenes::ui_parts::rectObject(world, "Title", canvas.transform(), scenes::ui_parts::kCentre, {0, 200}, {1000, 140}),
                                "TAP ON EACH CLICK", 72);
    auto& count = scenes::ui_parts::label(scenes::ui_parts::rectObject(world, "Count", canvas.transform(), scenes::ui_parts::kCentre, {0, -40}, {1000, 160}),
                                "", 120);
    auto& calibration = addCalibration(world, taps);
    calibration.Begin();
    engine::FrameLoop frames(world, *platform);
    while (!calibration.result()) {
        frames.runFrame();
        if (frames.quitRequested())
            throw app::CommandFailure(1, "beatsling calibrate: the window closed before the taps; nothing written");
        count.text = std::to_string(calibration.tapsTaken()) + " / " + std::to_string(taps);
    }
    return calibration.result();
}

// On the sound device in real time; each line on standard input (Enter) is a tap.
OffsetCalibration::Result runInTerminal(int taps) {
    std::unique_ptr<engine::Platform> platform = app::headlessPlatform();
    // Everything else stays headless; only the audio is replaced, so the clicks are heard although
    // there is no window.
    platform->audio = app::soundDevice(engine::Settings::get());
    engine::ProgramServices program = engine::installedProgram();
    program.platform = platform.get();
    engine::World world(program);
    auto& calibration = addCalibration(world, taps);
    std::cerr << "beatsling calibrate: press Enter on each click, " << taps << " times (the first "
              << calibration.tapsDiscarded << " are for finding the beat)\n";
    calibration.Begin();
    using Clock = std::chrono::steady_clock;
    // About 60 frames a second.
    const auto frame = std::chrono::microseconds(16667);
    auto last = Clock::now();
    auto next = last + frame;
    // A real-time limit, so that a run without taps ends: the default 16 taps allow 10 + 48 = 58
    // s, though their clicks take only 8 s.
    const auto giveUp = last + std::chrono::seconds(10 + taps * 3);
    while (!calibration.result()) {
        if (Clock::now() > giveUp) throw app::CommandFailure(1, "beatsling calibrate: no taps came; nothing written");
        // Wait for the next frame or a key, whichever comes first; a key is a tap at once.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // The wait is held at zero or above, because poll takes a negative timeout as "wait for
        // ever" and a late frame would then hang.
        if (poll(&in, 1, static_cast<int>(std::max<long long>(0, wait))) > 0) {
            if (in.revents & POLLIN) {
                char buf[256];
                ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
                // A read of zero bytes means the end of the input: no further tap can come, and
                // poll would go on reporting it at once.
                if (n <= 0) throw app::CommandFailure(1, "beatsling calibrate: input ended before the taps; nothing written");
                // One read may hold several lines, and each newline is a tap; other typed
                // characters are ignored.
                for (ssize_t i = 0; i < n; ++i)
                    if (buf[i] == '\n') calibration.Tap();
            } else {
                throw app::CommandFailure(1, "beatsling calibrate: input closed before the taps; nothing written");
            }
            // Handles input without stepping the world. The due time in next is unchanged, so key
            // presses do not push the frame back.
            continue;
        }
        auto now = Clock::now();
        // Steps by the time measured since the last frame, not a fixed 1/60 s, so game time keeps
        // up with the sound device even when poll returns early or a frame comes late.
        world.step(std::chrono::duration<float>(now - last).count());
        last = now;
        next = now + frame;
    }
    return *calibration.result();
}

// Status 2 marks wrong options and status 1 a run that failed or was refused. The result is
// printed only when the calibration accepted it.
int runCalibrate(const CalibrateOptions& o) {
    // The first 4 taps are not counted, so 5 is the least that leaves one to measure.
    if (o.taps < 5 || o.taps > 1000) throw app::CommandFailure(2, "beatsling calibrate: --taps must be 5 to 1000");
    if (!o.tapErrors.empty() && !o.headless)
        throw app::CommandFailure(2, "beatsling calibrate: --tap-errors-ms needs --headless");
    engine::startup();
    OffsetCalibration::Result r;
    if (o.headless) {
        std::vector<double> errors = parseErrors(o.tapErrors);
        // runScripted makes one tap for each entry, so a shorter list could never reach the wanted
        // count.
        if (static_cast<int>(errors.size()) != o.taps)
            throw app::CommandFailure(2, "beatsling calibrate: --tap-errors-ms gives " + std::to_string(errors.size()) +
                                             " taps, --taps asks for " + std::to_string(o.taps));
        r = runScripted(o.taps, errors);
    } else {
        std::string why;
        // Only a window that cannot open leads to the terminal; closing an open one throws and
        // ends the command.
        if (auto inWindow = runInWindow(o.taps, why)) {
            r = *inWindow;
        } else {
            std::cerr << "beatsling calibrate: no window (" << why << "): taps from the terminal\n";
            r = runInTerminal(o.taps);
        }
    }
    if (r.refused) {
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.1f", r.spreadMs);
        throw app::CommandFailure(1, std::string("beatsling calibrate: the taps spread over ") + spread + " ms (more than " +
                                         std::to_string(static_cast<int>(OffsetCalibration::kLargestSpreadMs)) +
                                         " ms): nothing was stored; try again, tapping on the clicks");
    }
    print(r);
    return 0;
}

app::CommandRegistration registration([](CLI::App& root) {
    // The parser writes into these options after this function has returned, so the callback
    // shares their ownership. Each set-up of the command line gets a fresh set.
    auto options = std::make_shared<CalibrateOptions>();
    CLI::App* cmd = root.add_subcommand("calibrate", "Measure the audio offset from taps on a 120 BPM click track");
    cmd->add_option("--taps", options->taps, "taps to take (default 16; the first 4 are not counted)");
    cmd->add_flag("--headless", options->headless, "no sound device: the scripted pointer taps (--tap-errors-ms)");
    cmd->add_option("--tap-errors-ms", options->tapErrors, "headless: how late each scripted tap comes, in ms, comma-separated");
    cmd->callback([options] { app::commandStatus() = runCalibrate(*options); });
});

}  // namespace
