/*
 * Schedules functions to run later, once or repeatedly, on game time or real time. delayedCall()
 * and repeatingCall() build a TimedCall and hand it to the current world's service, which owns it;
 * the returned handle holds only a weak pointer. Cancelling just sets a flag: run() skips dead
 * calls and removes them when the outermost run ends.
 */
#include "engine/TimedCalls.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

bool DelayedCallHandle::active() const {
    auto c = call_.lock();
    return c && !c->cancelled && !c->owner.expired();
}

void DelayedCallHandle::cancel() {
    // An empty handle, or one whose call has been removed, locks to null, so this does nothing.
    if (auto c = call_.lock()) c->cancelled = true;
}

static DelayedCallHandle addCall(const RefTarget* owner, float delay, float interval, std::function<void()> fn,
                                 bool realTime) {
    auto call = std::make_shared<TimedCall>();
    call->owner = AnyRef(owner);
    call->fn = std::move(fn);
    call->realTime = realTime;
    call->interval = interval;
    double now = realTime ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    // A negative delay counts as 0. Inside a fixed step game time is the step's time, so the delay
    // counts from there.
    call->due = now + std::max(0.0f, delay);
    return World::current().timedCalls().add(std::move(call));
}

DelayedCallHandle delayedCall(const RefTarget* owner, float seconds, std::function<void()> fn, bool realTime) {
    return addCall(owner, seconds, 0, std::move(fn), realTime);
}

DelayedCallHandle repeatingCall(const RefTarget* owner, float delay, float interval, std::function<void()> fn,
                                bool realTime) {
    // Written as a negation so NaN is refused too. An interval of 0 would make run() treat the
    // call as a one-shot.
    if (!(interval > 0.0f)) {
        log::error("A repeating call needs an interval above 0, not " + std::to_string(interval) +
                   "; nothing was scheduled");
        return {};
    }
    return addCall(owner, delay, interval, std::move(fn), realTime);
}

DelayedCallHandle TimedCallService::add(std::shared_ptr<TimedCall> call) {
    DelayedCallHandle h{std::weak_ptr<TimedCall>(call)};
    calls_.push_back(std::move(call));
    return h;
}

void TimedCallService::cancel(const void* key, std::string_view name) {
    // Calls made by addCall() keep a null key, so cancelling by a behaviour's key leaves them
    // alone.
    for (auto& c : calls_)
        if (c->key == key && c->name == name) c->cancelled = true;
}

void TimedCallService::cancelAll(const void* key) {
    for (auto& c : calls_)
        if (c->key == key) c->cancelled = true;
}

bool TimedCallService::isPending(const void* key, std::string_view name) const {
    for (auto& c : calls_)
        if (c->key == key && c->name == name && !dead(*c)) return true;
    return false;
}

bool TimedCallService::isPending(const void* key) const {
    for (auto& c : calls_)
        if (c->key == key && !dead(*c)) return true;
    return false;
}

size_t TimedCallService::pendingCount() const {
    size_t n = 0;
    for (auto& c : calls_)
        if (!dead(*c)) ++n;
    return n;
}

void TimedCallService::clear() {
    // During a run the list must keep its size, because run() walks it by index; the calls are
    // then only marked, and the sweep at the end of run() removes them.
    for (auto& c : calls_) c->cancelled = true;
    if (depth_ == 0) calls_.clear();
}

void TimedCallService::run(double gameNow, double realNow) {
    ++depth_;
    // The count is fixed here, so calls added by a running function wait beyond this pass.
    const size_t n = calls_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TimedCall> c = calls_[i];  // keeps it while it runs
        // A long frame owes a repeating call every interval it covered; the cap stops a tiny
        // interval from stalling the frame.
        for (int guard = 0; guard < 10000 && !dead(*c); ++guard) {
            double now = c->realTime ? realNow : gameNow;
            // The small tolerance lets a call run when rounding puts its due time just past now.
            // With interval 0.1, due 1.0 and now 1.25, it runs for 1.0, 1.1 and 1.2, then stops at
            // 1.3.
            if (c->due > now + 1e-6) break;
            if (c->interval > 0)
                c->due += c->interval;
            else
                c->cancelled = true;  // one-shot: spent before it runs, so it reads as done inside
            try {
                c->fn();
            } catch (const std::exception& e) {
                // The due time has already moved on, so a repeating call that throws stays
                // scheduled, and the other calls still run.
                log::error(std::string("A scheduled call") + (c->name.empty() ? "" : " '" + c->name + "'") +
                           " failed: " + e.what());
            }
        }
    }
    if (--depth_ == 0) std::erase_if(calls_, [](const std::shared_ptr<TimedCall>& c) { return dead(*c); });
}

}  // namespace engine
