// Whether the application has the player's attention: the window backend reports focus lost and
// regained (a phone would report the app going to the background). Per world, made on first use.
#pragma once
#include "engine/Action.h"

namespace engine {

class World;

class AppFocus {
public:
    explicit AppFocus(World&) {}

    bool focused() const { return focused_; }
    // Notifies `changed` only on a real change.
    void set(bool focused) {
        if (focused == focused_) return;
        focused_ = focused;
        changed.invoke(focused);
    }

    Action<bool> changed;

private:
    bool focused_ = true;
};

}  // namespace engine
