/*
 * Connects a behaviour to its world's two schedulers, one for routines and one for timed calls. A
 * function is first registered under a name; invoke and invokeRepeating then look that name up
 * through scheduleCall, which queues a TimedCall. The stop, cancel and query methods test
 * attached() first, because they reach the schedulers through the object's world.
 */
#include "engine/Behaviour.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::onEnabledChanged(bool now) {
    if (attached()) gameObject().world().behaviourEnabledChanged(*this, now);
}

RoutineHandle Behaviour::startRoutine(Routine r) {
    // An empty handle tells the caller that nothing was started.
    if (!alive() || destroyed_) return {};
    if (!gameObject().activeInHierarchy()) {
        log::warning("Routine not started: '" + gameObject().name() + "' is inactive");
        return {};
    }
    return gameObject().world().routines().start(*this, std::move(r));
}

void Behaviour::stopRoutine(const RoutineHandle& h) {
    if (attached()) gameObject().world().routines().stop(h);
}

void Behaviour::stopAllRoutines() {
    if (attached()) gameObject().world().routines().stopAll(*this);
}

// Registering a name again replaces its function.
void Behaviour::registerCall(std::string name, std::function<void()> fn) { calls_[std::move(name)] = std::move(fn); }

// Finds a registered call and schedules it, once (interval 0) or repeating; an unknown name or a
// repeating call without a positive interval is reported and schedules nothing.
void Behaviour::scheduleCall(std::string_view name, float delay, float interval, bool repeating) {
    const char* what = repeating ? "InvokeRepeating" : "Invoke";
    auto it = calls_.find(name);
    if (it == calls_.end()) {
        log::warning(std::string(what) + " of '" + std::string(name) + "' on '" + gameObject().name() +
                     "': no call of that name is registered");
        return;
    }
    // Written as a negation so that a NaN interval is refused too.
    if (repeating && !(interval > 0)) {
        log::error(std::string(what) + " of '" + std::string(name) + "' on '" + gameObject().name() +
                   "' needs an interval above 0, not " + std::to_string(interval));
        return;
    }
    auto call = std::make_shared<TimedCall>();
    call->owner = AnyRef(this);
    // cancel, cancelAll and isPending are given this same pointer to find the behaviour's calls.
    call->key = this;
    call->name = std::string(name);
    // The function is copied, so registering the name again does not change a call already queued.
    call->fn = it->second;
    // A negative or NaN delay counts as 0: at time 12.5, a delay of 2 is due at 14.5 and a delay
    // of -1 at 12.5.
    call->due = Time::timeAsDouble() + (delay > 0 ? delay : 0);
    call->interval = interval;
    gameObject().world().timedCalls().add(std::move(call));
}

void Behaviour::invoke(std::string_view name, float delaySeconds) { scheduleCall(name, delaySeconds, 0, false); }

void Behaviour::invokeRepeating(std::string_view name, float delay, float interval) {
    scheduleCall(name, delay, interval, true);
}

void Behaviour::cancelInvoke(std::string_view name) {
    if (attached()) gameObject().world().timedCalls().cancel(this, name);
}

void Behaviour::cancelInvoke() {
    if (attached()) gameObject().world().timedCalls().cancelAll(this);
}

bool Behaviour::isInvoking(std::string_view name) const {
    return attached() && gameObject().world().timedCalls().isPending(this, name);
}

bool Behaviour::isInvoking() const { return attached() && gameObject().world().timedCalls().isPending(this); }

}  // namespace engine
