/*
 * Turns pointer events into per-frame state: the event methods write the pending fields, latch
 * copies them to the fields the static queries read, and those queries go through one shared
 * instance pointer.
 */
#include "engine/Input.h"

namespace engine {
namespace {
Input* g_input = nullptr;
}

Input* Input::current() { return g_input; }
void Input::setCurrent(Input* in) { g_input = in; }

// With no current input, the queries answer false and the position is zero.
bool Input::pointerDown() { return g_input && g_input->down_; }
bool Input::pointerHeld() { return g_input && g_input->held_; }
bool Input::pointerUp() { return g_input && g_input->up_; }
Vector2 Input::pointerPosition() { return g_input ? g_input->position_ : Vector2{}; }

void Input::pointerPressed(Vector2 screenPos) {
    // Only a change from up to down counts, so a repeated press while held raises no second down.
    if (!physicallyHeld_) pendingDown_ = true;
    physicallyHeld_ = true;
    pendingPosition_ = screenPos;
}
void Input::pointerReleased(Vector2 screenPos) {
    if (physicallyHeld_) pendingUp_ = true;
    physicallyHeld_ = false;
    pendingPosition_ = screenPos;
}
void Input::pointerMoved(Vector2 screenPos) { pendingPosition_ = screenPos; }

void Input::latch() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    // Taken from the live state, not an edge: a press and release between latches gives down and
    // up but not held.
    held_ = physicallyHeld_;
    position_ = pendingPosition_;
    pendingDown_ = pendingUp_ = false;
}

void Input::reset() { *this = Input{}; }

}  // namespace engine
