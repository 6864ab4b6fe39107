// The platform a world's frames run on: the frame clock, the input pump, the renderer, the sound
// backend and the platform services, each a peer behind a small interface (headless/ with sim/
// for tests and --headless; sdl/ and openal/ for the window). The program chooses its platform by
// name in app/ before it makes a World and hands it to the World (ProgramServices); nothing swaps
// a piece of it afterwards. The engine has no default. A piece left out is reported where it is
// needed, never replaced.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/AudioBackend.h"
#include "engine/Renderer.h"

namespace engine {

class World;
class PlatformServices;

// The length of each coming frame: fixed for headless runs, measured for a window.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual float nextFrameTime() = 0;  // seconds
};

// A clock of equal frames, for runs that must replay exactly.
class FixedFrameClock : public FrameClock {
public:
    explicit FixedFrameClock(float dt = 1.0f / 60.0f) : dt_(dt) {}
    float nextFrameTime() override { return dt_; }
    float dt() const { return dt_; }
    void setDt(float dt) { dt_ = dt; }

private:
    float dt_;
};

// Feeds the device's events (pointer, window size) into a world before each of its frames.
class InputPump {
public:
    virtual ~InputPump() = default;
    virtual void pump(World& world) = 0;
    // The person asked to close the program (a window's close button).
    virtual bool quitRequested() const { return false; }
};

struct Platform {
    std::string name;  // for the log: "headless", "window"
    std::unique_ptr<FrameClock> clock;
    std::unique_ptr<InputPump> input;     // none: no device events (a scripted pointer may still feed)
    std::unique_ptr<Renderer> renderer;   // none: nothing is painted and no draw list is built
    std::unique_ptr<AudioBackend> audio;  // none: audio sources stay silent, with an error
    // A world's platform services (ad networks, app-events SDK; later the plugin bridge, the
    // location service, the web), made for that world and gone with it.
    std::function<PlatformServices&(World&)> services;
};

// A piece the program needs but did not choose.
struct PlatformError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program's installed platform (ProgramServices.h), or none before the program chose it.
Platform* currentPlatform();

}  // namespace engine
