/*
 * Wraps a wait and a callback in a routine started on the owner.
 */
#include "common/DelayedActions.h"

namespace {
engine::Routine waitThenRun(float delay, std::function<void()> action) {
    co_await engine::Wait(delay);
    // Calling an empty std::function would throw, so it is skipped.
    if (action) action();
}
}  // namespace

engine::RoutineHandle DelayedActions::DependAction(engine::Behaviour& owner, float delay,
                                                   std::function<void()> action) {
    return owner.startRoutine(waitThenRun(delay, std::move(action)));
}
