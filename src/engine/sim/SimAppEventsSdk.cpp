/*
 * Plays the part of the app-events SDK and records what the game does with it. Calls to init
 * gather their completions in waiting_ and share one scheduled finish; activations and events
 * count only once initialized_ is set. The scheduled callbacks hold this object by pointer, so it
 * must still exist when the schedule runs them.
 */
#include "engine/sim/SimAppEventsSdk.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine::sim {

SimAppEventsSettings SimAppEventsSettings::read(const Settings& settings) {
    SimAppEventsSettings s;
    s.initSeconds = settings.getNumber("appEvents.sim.initSeconds", s.initSeconds);
    s.initSucceeds = settings.getBool("appEvents.sim.initSucceeds", s.initSucceeds);
    return s;
}

SimAppEventsSdk::SimAppEventsSdk(SimContext context, SimAppEventsSettings settings)
    : context_(context), settings_(settings) {}

// A later call without a cover handler keeps the earlier one. Completions run after a failed
// initialisation too, so a caller has to ask isInitialized().
void SimAppEventsSdk::init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    context_.calls.push_back("AppEvents.init");
    if (onHideGame) onHideGame_ = std::move(onHideGame);
    if (onInitComplete) waiting_.push_back(std::move(onInitComplete));
    if (initialising_) return;
    initialising_ = true;
    context_.schedule.after(initialized_ ? 0 : settings_.initSeconds, [this] {
        initialising_ = false;
        if (!initialized_) initialized_ = settings_.initSucceeds;
        // The list is taken out first: a completion may call init again, which appends to waiting_
        // and schedules another pass.
        auto done = std::move(waiting_);
        waiting_.clear();
        for (auto& fn : done) fn();
    });
}

void SimAppEventsSdk::activateApp() {
    context_.calls.push_back("AppEvents.activateApp");
    if (!initialized_) {
        log::warning("app events: activation before initialisation ignored");
        return;
    }
    ++activations_;
}

void SimAppEventsSdk::logAppEvent(const std::string& name) {
    context_.calls.push_back("AppEvents.logAppEvent " + name);
    if (!initialized_) {
        log::warning("app events: event before initialisation ignored");
        return;
    }
    logged_.push_back(name);
}

void SimAppEventsSdk::setGameShown(bool shown) {
    context_.schedule.after(0, [this, shown] {
        if (onHideGame_) onHideGame_(shown);
    });
}

}  // namespace engine::sim
