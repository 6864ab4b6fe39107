/*
 * Gathers pointer, wheel and menu events as they arrive and turns them into one steady snapshot
 * per frame. The event methods fill the pending fields; latch copies these to the fields the
 * static readers return, then clears what must not reach the next frame. Readers go through one
 * current pointer, not owned here, and give false, zero or empty when it is null.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {
namespace {
Input* g_input = nullptr;
}

Input* Input::current() { return g_input; }
void Input::setCurrent(Input* in) { g_input = in; }

bool Input::pointerDown() { return g_input && g_input->down_; }
bool Input::pointerHeld() { return g_input && g_input->held_; }
bool Input::pointerUp() { return g_input && g_input->up_; }
Vector2 Input::pointerPosition() { return g_input ? g_input->position_ : Vector2{}; }
double Input::pointerDownMoment() { return g_input ? g_input->downMoment_ : 0.0; }
double Input::pointerUpMoment() { return g_input ? g_input->upMoment_ : 0.0; }
std::span<const NavigationCommand> Input::navigation() {
    return g_input ? std::span<const NavigationCommand>(g_input->navigation_) : std::span<const NavigationCommand>();
}

float Input::wheelLines() { return g_input ? g_input->wheel_ : 0.0f; }
Vector2 Input::wheelPosition() { return g_input ? g_input->wheelPosition_ : Vector2{}; }

void Input::wheel(Vector2 screenPos, float lines) {
    // A flung wheel sends many notches at once; a frame takes a screenful at most.
    pendingWheel_ = std::clamp(pendingWheel_ + lines, -10.0f, 10.0f);
    pendingWheelPosition_ = screenPos;
}

void Input::pointerPressed(Vector2 screenPos, double ageSeconds) {
    // Only the first press between two latches sets the age: press, release, press keeps the first
    // one's moment.
    if (!physicallyHeld_ && !pendingDown_) {
        pendingDown_ = true;
        pendingDownAge_ = ageSeconds;
    }
    physicallyHeld_ = true;
    pendingPosition_ = screenPos;
}
void Input::pointerReleased(Vector2 screenPos, double ageSeconds) {
    if (physicallyHeld_) {
        pendingUp_ = true;
        pendingUpAge_ = ageSeconds;
    }
    physicallyHeld_ = false;
    pendingPosition_ = screenPos;
}
void Input::pointerMoved(Vector2 screenPos) { pendingPosition_ = screenPos; }

void Input::navigate(NavigationCommand command) {
    // A held key repeats; more than a few moves between two frames is no person's intent.
    constexpr size_t kMostPerFrame = 16;
    if (pendingNavigation_.size() < kMostPerFrame) pendingNavigation_.push_back(command);
}

void Input::latch(double frameStart, double frameEnd) {
    down_ = pendingDown_;
    up_ = pendingUp_;
    // An event older than the frame (a stalled frame) counts from the frame's start.
    auto moment = [&](bool happened, double age) {
        // For a frame from 10.0 to 10.5, age 0.2 gives 10.3 and age 2 gives 10.0. The negated test
        // also sends a NaN age to the frame's end.
        if (!happened || !(age > 0)) return frameEnd;
        return std::max(frameStart, frameEnd - age);
    };
    downMoment_ = moment(down_, pendingDownAge_);
    upMoment_ = moment(up_, pendingUpAge_);
    pendingDownAge_ = pendingUpAge_ = 0;
    // Not cleared, as a hold spans frames; a press and release between two latches leaves this
    // false.
    held_ = physicallyHeld_;
    position_ = pendingPosition_;
    pendingDown_ = pendingUp_ = false;
    wheel_ = pendingWheel_;
    wheelPosition_ = pendingWheelPosition_;
    pendingWheel_ = 0;
    // The previous frame's commands land in the pending list, hence the clear; both buffers keep
    // their storage.
    navigation_.swap(pendingNavigation_);
    pendingNavigation_.clear();
}

void Input::reset() { *this = Input{}; }

}  // namespace engine
