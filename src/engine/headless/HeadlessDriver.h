// Runs a World frame by frame with a fixed frame time, for tests and tools, with a scripted
// primary pointer: the frame loop on a clock of equal frames and no device.
#pragma once
#include <functional>

#include "engine/FrameLoop.h"
#include "engine/Math.h"
#include "engine/PointerScript.h"
#include "engine/World.h"

namespace engine {

class HeadlessDriver {
public:
    explicit HeadlessDriver(World& world, float dt = 1.0f / 60.0f) : clock_(dt), loop_(world, clock_) {}

    void runFrame() { loop_.runFrame(); }
    // One frame of `dt` seconds (a window steps by real time).
    void runFrame(float dt) { loop_.runFrame(dt); }
    void runFrames(int n) { loop_.runFrames(n); }
    // Runs whole frames covering at least `seconds` of frame time.
    void runSeconds(float seconds) { loop_.runSeconds(seconds); }
    // Runs frames until pred() holds after a frame (or before the first); false if maxFrames ran out.
    bool runUntil(const std::function<bool()>& pred, int maxFrames) { return loop_.runUntil(pred, maxFrames); }

    PointerScript& pointer() { return loop_.pointer(); }
    World& world() { return loop_.world(); }
    float dt() const { return clock_.dt(); }
    void setDt(float dt) { clock_.setDt(dt); }
    uint64_t framesRun() const { return loop_.framesRun(); }

private:
    FixedFrameClock clock_;
    FrameLoop loop_;
};

}  // namespace engine
