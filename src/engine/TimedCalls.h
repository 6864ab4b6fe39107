// Delayed and repeated calls, in game time (they stand still while the time scale is 0) or in
// real time. A call tied to an owner is dropped once the owner is destroyed. Behaviours' named
// calls (invoke / invokeRepeating) run through the same service. They run in the frame's
// scheduled-calls step, after the routines and tweens.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace engine {

struct TimedCall {
    AnyRef owner;
    const void* key = nullptr;  // who may cancel it by name (the behaviour)
    std::string name;
    std::function<void()> fn;
    double due = 0;
    double interval = 0;  // > 0: repeating
    bool realTime = false;
    bool cancelled = false;
};

class DelayedCallHandle {
public:
    DelayedCallHandle() = default;
    explicit DelayedCallHandle(std::weak_ptr<TimedCall> c) : call_(std::move(c)) {}
    // Pending: not yet run (or repeating), not cancelled, owner alive.
    bool active() const;
    void cancel();

private:
    std::weak_ptr<TimedCall> call_;
};

// Runs `fn` once after `seconds` (game time unless realTime). owner may be nullptr: the call then
// belongs to the world and survives scene loads.
DelayedCallHandle delayedCall(const RefTarget* owner, float seconds, std::function<void()> fn, bool realTime = false);
inline DelayedCallHandle delayedCall(const RefTarget& owner, float seconds, std::function<void()> fn,
                                     bool realTime = false) {
    return delayedCall(&owner, seconds, std::move(fn), realTime);
}
// Runs `fn` after `delay`, then every `interval` (> 0) seconds.
DelayedCallHandle repeatingCall(const RefTarget* owner, float delay, float interval, std::function<void()> fn,
                                bool realTime = false);

class TimedCallService {
public:
    DelayedCallHandle add(std::shared_ptr<TimedCall> call);
    void cancel(const void* key, std::string_view name);
    void cancelAll(const void* key);
    bool isPending(const void* key, std::string_view name) const;
    bool isPending(const void* key) const;
    // Runs every due call; calls added meanwhile wait for the next run.
    void run(double gameNow, double realNow);
    size_t pendingCount() const;
    void clear();

private:
    static bool dead(const TimedCall& c) { return c.cancelled || c.owner.expired(); }
    std::vector<std::shared_ptr<TimedCall>> calls_;
    int depth_ = 0;
};

}  // namespace engine
