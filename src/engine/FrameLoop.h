// Runs a world frame by frame: before each frame the device's events (the platform's input pump)
// and then a scripted hand on the pointer, if any, reach the world's input; then one step of the
// clock's frame time. The same loop runs headless (a fixed clock, no device) and in a window.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/Platform.h"
#include "engine/PointerScript.h"

namespace engine {

class World;

class FrameLoop {
public:
    // `device` may be none (nothing to read but the scripted pointer).
    FrameLoop(World& world, FrameClock& clock, InputPump* device = nullptr)
        : world_(world), clock_(clock), device_(device) {}
    // On the program's platform: its clock and its input pump.
    FrameLoop(World& world, Platform& platform);

    void runFrame();
    // One frame of `dt` seconds, whatever the clock says.
    void runFrame(float dt);
    void runFrames(int n);
    // Runs whole frames covering at least `seconds` of frame time (on a fixed clock: exactly as
    // many as that takes).
    void runSeconds(float seconds);
    // Runs frames until pred() holds after a frame (or before the first); false if maxFrames ran out.
    bool runUntil(const std::function<bool()>& pred, int maxFrames);

    // The person asked to close the program.
    bool quitRequested() const { return device_ && device_->quitRequested(); }
    PointerScript& pointer() { return pointer_; }
    World& world() { return world_; }
    uint64_t framesRun() const { return framesRun_; }

private:
    World& world_;
    FrameClock& clock_;
    InputPump* device_;
    PointerScript pointer_;
    uint64_t framesRun_ = 0;
};

}  // namespace engine
