// A notification: a list of handlers run in the order they were added. Handlers may add or remove
// handlers (or clear the list) while it runs; additions wait for the next invoke. A handler can be
// tied to an owner, and is skipped and dropped once that owner is destroyed.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Ref.h"

namespace engine {

using ActionId = uint64_t;

template <class... Args>
class Action {
public:
    using Handler = std::function<void(Args...)>;

    ActionId add(Handler fn) { return add(nullptr, std::move(fn)); }
    ActionId add(const RefTarget* owner, Handler fn) {
        ActionId id = ++nextId_;
        entries_.push_back(Entry{id, AnyRef(owner), std::move(fn), false});
        return id;
    }
    ActionId add(const RefTarget& owner, Handler fn) { return add(&owner, std::move(fn)); }
    ActionId operator+=(Handler fn) { return add(std::move(fn)); }
    void operator-=(ActionId id) { remove(id); }
    void remove(ActionId id) {
        for (auto& e : entries_)
            if (e.id == id) e.removed = true;
        if (depth_ == 0) compact();
    }
    void clear() {
        for (auto& e : entries_) e.removed = true;
        if (depth_ == 0) compact();
    }
    bool empty() const { return count() == 0; }
    size_t count() const {
        size_t n = 0;
        for (auto& e : entries_)
            if (!e.removed && !e.owner.expired()) ++n;
        return n;
    }

    void invoke(Args... args) {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            if (entries_[i].removed) continue;
            if (entries_[i].owner.expired()) {
                entries_[i].removed = true;
                continue;
            }
            // Copy: the handler may clear or grow the list while it runs.
            Handler fn = entries_[i].fn;
            fn(args...);
        }
        if (--depth_ == 0) compact();
    }
    void operator()(Args... args) { invoke(args...); }

private:
    struct Entry {
        ActionId id;
        AnyRef owner;
        Handler fn;
        bool removed;
    };
    void compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed || e.owner.expired(); });
    }
    std::vector<Entry> entries_;
    ActionId nextId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
