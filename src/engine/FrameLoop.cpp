/*
 * Drives the world frame by frame: the counted, timed and conditional runs all come down to
 * runFrame(float), which pumps input before the step so that a frame sees the events gathered for
 * it.
 */
#include "engine/FrameLoop.h"

#include <climits>
#include <cmath>

#include "engine/World.h"

namespace engine {

namespace {
FrameClock& clockOf(Platform& platform) {
    if (!platform.clock) throw PlatformError("The platform '" + platform.name + "' has no frame clock");
    return *platform.clock;
}
}  // namespace

FrameLoop::FrameLoop(World& world, Platform& platform)
    : FrameLoop(world, clockOf(platform), platform.input.get()) {}

void FrameLoop::runFrame() { runFrame(clock_.nextFrameTime()); }

void FrameLoop::runFrame(float dt) {
    if (device_) device_->pump(world_);
    pointer_.pump(world_);
    world_.step(dt);
    ++framesRun_;
}

void FrameLoop::runFrames(int n) {
    for (int i = 0; i < n; ++i) runFrame();
}

void FrameLoop::runSeconds(float seconds) {
    double ran = 0;
    // A clock of equal frames gives the exact count, free of rounding drift.
    if (!(seconds > 0)) return;
    if (auto* fixed = dynamic_cast<FixedFrameClock*>(&clock_)) {
        // A step of zero would never cover the time asked for, and the division below needs a
        // positive one.
        if (fixed->dt() <= 0) return;
        // Cast only what fits an int: a converted float past it is undefined.
        const double frames = std::ceil(static_cast<double>(seconds) / fixed->dt() - 1e-4);
        // The slack taken off before rounding up absorbs float error: a ratio of 50.000001 gives
        // 50 frames, not 51, while 50.5 still gives 51.
        runFrames(frames >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(frames));
        return;
    }
    while (ran < seconds) {
        double before = world_.timeState().unscaledTime;
        runFrame();
        double took = world_.timeState().unscaledTime - before;
        // A frame that moves no time ends the run, since a stopped clock would otherwise loop here
        // forever.
        if (took <= 0) return;
        ran += took;
    }
}

bool FrameLoop::runUntil(const std::function<bool()>& pred, int maxFrames) {
    if (pred()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        runFrame();
        if (pred()) return true;
    }
    return false;
}

}  // namespace engine
