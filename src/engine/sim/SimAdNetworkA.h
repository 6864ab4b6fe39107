// AdNetworkA on the desktop. A load answers after loadSeconds (loaded with fill, else failed to
// load); a shown rewarded video opens and starts at the next frame, stays for shownSeconds and then
// ends by its outcome: finished pays the reward and closes, skipped and closed only close, failed
// never opens. An interstitial is shown the same way and pays nothing.
#pragma once
#include <memory>
#include <string>

#include "engine/AdNetworkA.h"
#include "engine/sim/SimAdSettings.h"
#include "engine/sim/SimContext.h"

namespace engine::sim {

class SimAdNetworkA final : public AdNetworkA {
public:
    SimAdNetworkA(SimContext context, SimAdNetworkSettings settings);
    ~SimAdNetworkA() override;

    void initialize(const std::string& appId) override;
    AdNetworkARewardedVideo& rewardBasedVideo() override;
    std::shared_ptr<AdNetworkAInterstitial> createInterstitial(const std::string& adUnitId) override;

    SimAdNetworkSettings& settings() { return settings_; }
    bool initialized() const { return initialized_; }
    int interstitialsCreated() const { return interstitialsCreated_; }

private:
    class RewardedVideo;
    class Interstitial;

    SimContext context_;
    SimAdNetworkSettings settings_;
    std::unique_ptr<RewardedVideo> video_;
    // Interstitials may outlive the network (the game holds them); they check this first.
    std::shared_ptr<SimAdNetworkA*> self_;
    bool initialized_ = false;
    int interstitialsCreated_ = 0;
};

}  // namespace engine::sim
