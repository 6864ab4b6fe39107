// Holds a window's frames to the display's rate when presenting does not wait for the display
// (no vsync, as under Xvfb): sleeps until the next frame is due, never spins. Real time between
// frames is what the game steps by; a frame that ran late is not made up for.
#pragma once
#include <cstdint>

namespace engine::sdl {

class FramePacer {
public:
    explicit FramePacer(int framesPerSecond);
    // Seconds since the previous call (the first call: one frame's time); bounded so a stall
    // (a dragged window, a breakpoint) does not throw the game a huge step.
    double beginFrame();
    // Sleeps until the next frame is due.
    void endFrame();
    double period() const { return period_; }

private:
    double now() const;
    double period_;
    double last_ = -1;
    double due_ = 0;
};

}  // namespace engine::sdl
