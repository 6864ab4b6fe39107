// The app-events SDK on the desktop. Initialisation finishes initSeconds after it is first asked
// for (settings appEvents.sim.initSeconds, default 0.5; appEvents.sim.initSucceeds, default true)
// and then runs every completion given meanwhile. Activations and events are kept here; they go
// nowhere else.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/AppEventsSdk.h"
#include "engine/sim/SimContext.h"

namespace engine {
class Settings;
}

namespace engine::sim {

struct SimAppEventsSettings {
    double initSeconds = 0.5;
    bool initSucceeds = true;
    static SimAppEventsSettings read(const Settings& settings);
};

class SimAppEventsSdk final : public AppEventsSdk {
public:
    SimAppEventsSdk(SimContext context, SimAppEventsSettings settings);

    bool isInitialized() const override { return initialized_; }
    void init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame = {}) override;
    void activateApp() override;
    void logAppEvent(const std::string& name) override;

    // The SDK's own screen covers the game (false) or leaves it (true); the cover handler is told
    // at the next frame.
    void setGameShown(bool shown);

    SimAppEventsSettings& settings() { return settings_; }
    int activations() const { return activations_; }
    const std::vector<std::string>& loggedEvents() const { return logged_; }

private:
    SimContext context_;
    SimAppEventsSettings settings_;
    bool initialized_ = false;
    bool initialising_ = false;
    std::vector<std::function<void()>> waiting_;
    std::function<void(bool)> onHideGame_;
    int activations_ = 0;
    std::vector<std::string> logged_;
};

}  // namespace engine::sim
