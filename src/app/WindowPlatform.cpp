#include "app/WindowPlatform.h"

#include <utility>

#include "app/SoundDevice.h"
#include "engine/World.h"
#include "engine/sdl/FramePacer.h"
#include "engine/sim/PlatformSimulation.h"

namespace app {
namespace {

// The window's events feed the world; its close button asks the program to quit.
class WindowInput : public engine::InputPump {
public:
    WindowInput(engine::sdl::SdlWindow& window, std::function<void(engine::World&)> beforeEachFrame)
        : window_(window), beforeEachFrame_(std::move(beforeEachFrame)) {}
    void pump(engine::World& world) override {
        if (beforeEachFrame_) beforeEachFrame_(world);
        window_.pumpEvents(world);
    }
    bool quitRequested() const override { return window_.quitRequested(); }

private:
    engine::sdl::SdlWindow& window_;
    std::function<void(engine::World&)> beforeEachFrame_;
};

// Real time between frames, held to the display's rate: the wait for the display comes before
// each frame but the first (presenting does not wait for it under Xvfb).
class PacedClock : public engine::FrameClock {
public:
    explicit PacedClock(int framesPerSecond) : pacer_(framesPerSecond) {}
    float nextFrameTime() override {
        if (started_) pacer_.endFrame();
        started_ = true;
        return static_cast<float>(pacer_.beginFrame());
    }

private:
    engine::sdl::FramePacer pacer_;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<engine::Platform> windowPlatform(engine::sdl::SdlWindow& window, const engine::Settings& settings,
                                                 std::function<void(engine::World&)> beforeEachFrame) {
    auto p = std::make_unique<engine::Platform>();
    p->name = "window";
    p->clock = std::make_unique<PacedClock>(window.refreshRate());
    p->input = std::make_unique<WindowInput>(window, std::move(beforeEachFrame));
    p->renderer = std::make_unique<engine::sdl::WindowRenderer>(window);
    // A person hears the game on the sound device, its clock the song clock; with no device the
    // game still plays in time on the steady clock, and takes a device when one opens.
    p->audio = soundDevice(settings);
    p->services = &engine::sim::PlatformSimulation::servicesOf;
    return p;
}

}  // namespace app
