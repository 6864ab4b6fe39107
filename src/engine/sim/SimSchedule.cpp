/*
 * Keeps callbacks in an unsorted list and, on each advance, runs the due ones by time, with equal
 * times in the order they were scheduled.
 */
#include "engine/sim/SimSchedule.h"

#include <algorithm>
#include <cmath>

namespace engine::sim {

SimSchedule::Id SimSchedule::after(double seconds, std::function<void()> fn) {
    if (!(seconds > 0)) seconds = 0;  // also NaN
    Id id = next_++;
    items_.push_back({now_ + seconds, id, std::move(fn)});
    return id;
}

void SimSchedule::cancel(Id id) {
    std::erase_if(items_, [id](const Item& i) { return i.id == id; });
}

void SimSchedule::advance(double dt) {
    if (dt > 0) now_ += dt;
    // Ids only grow, so whatever a callback schedules gets an id at or above this limit.
    const Id limit = next_;
    // The search starts afresh after each callback, because it may have added or cancelled items.
    for (;;) {
        auto due = items_.end();
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->id >= limit || it->due > now_) continue;
            if (due == items_.end() || it->due < due->due || (it->due == due->due && it->id < due->id)) due = it;
        }
        if (due == items_.end()) return;
        // Taken out before the call, since the callback may change items_ and invalidate the
        // iterator.
        auto fn = std::move(due->fn);
        items_.erase(due);
        fn();
    }
}

}  // namespace engine::sim
