#include "engine/sdl/FramePacer.h"

#include <SDL.h>

#include <algorithm>

namespace engine::sdl {

namespace {
constexpr double kLongestStep = 0.1;
}

FramePacer::FramePacer(int fps) : period_(1.0 / std::clamp(fps, 10, 500)) {}

double FramePacer::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double FramePacer::beginFrame() {
    double t = now();
    double dt = last_ < 0 ? period_ : t - last_;
    last_ = t;
    if (due_ == 0) due_ = t;
    return std::clamp(dt, 0.0, kLongestStep);
}

void FramePacer::endFrame() {
    due_ += period_;
    double t = now();
    // Behind by more than a frame: start counting afresh instead of rushing to catch up.
    if (t > due_ + period_) {
        due_ = t;
        return;
    }
    double wait = due_ - t;
    if (wait > 0.0005) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

}  // namespace engine::sdl
