// AdNetworkB on the desktop. Initialising (game id of decimal digits) loads the default placement
// and "rewardedVideo"; each is ready loadSeconds later when the network has fill, and loads again
// after each show, as the network does by itself. A shown placement stays for shownSeconds and then
// reports its outcome (closed without reward reports skipped); showing a placement that is not
// ready reports failed. Results come at the earliest at the next frame.
#pragma once
#include <set>
#include <string>

#include "engine/AdNetworkB.h"
#include "engine/sim/SimAdSettings.h"
#include "engine/sim/SimContext.h"

namespace engine::sim {

class SimAdNetworkB final : public AdNetworkB {
public:
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    SimAdNetworkB(SimContext context, SimAdNetworkSettings settings, bool supported);

    bool isSupported() const override { return supported_; }
    bool isInitialized() const override { return initialized_; }
    void initialize(const std::string& gameId, bool testMode) override;

    bool isReady() const override { return isReady(kDefaultPlacement); }
    bool isReady(const std::string& placementId) const override;
    void show() override;
    void show(const std::string& placementId, const AdNetworkBShowOptions& options) override;

    SimAdNetworkSettings& settings() { return settings_; }
    bool testMode() const { return testMode_; }

private:
    void load(const std::string& placementId);
    void showPlacement(const std::string& placementId, std::function<void(AdNetworkBShowResult)> result);

    SimContext context_;
    SimAdNetworkSettings settings_;
    bool supported_;
    bool initialized_ = false;
    bool testMode_ = false;
    std::set<std::string> ready_;
    std::set<std::string> loading_;
};

}  // namespace engine::sim
