// AdNetworkC on the desktop. A cache at a location fills it loadSeconds later when the network
// has fill; a show takes the cached advert, stays for shownSeconds and, for a rewarded video with
// the outcome finished, raises the completion event with a reward of 1. Nothing else is reported.
#pragma once
#include <set>
#include <string>
#include <utility>

#include "engine/AdNetworkC.h"
#include "engine/sim/SimAdSettings.h"
#include "engine/sim/SimContext.h"

namespace engine::sim {

class SimAdNetworkC final : public AdNetworkC {
public:
    SimAdNetworkC(SimContext context, SimAdNetworkSettings settings);

    void cacheInterstitial(const std::string& location) override { cache(SimAdKind::Interstitial, location); }
    bool hasInterstitial(const std::string& location) const override {
        return cached_.count({SimAdKind::Interstitial, location}) > 0;
    }
    void showInterstitial(const std::string& location) override { show(SimAdKind::Interstitial, location); }

    void cacheRewardedVideo(const std::string& location) override { cache(SimAdKind::RewardedVideo, location); }
    bool hasRewardedVideo(const std::string& location) const override {
        return cached_.count({SimAdKind::RewardedVideo, location}) > 0;
    }
    void showRewardedVideo(const std::string& location) override { show(SimAdKind::RewardedVideo, location); }

    SimAdNetworkSettings& settings() { return settings_; }

private:
    using Slot = std::pair<SimAdKind, std::string>;
    void cache(SimAdKind kind, const std::string& location);
    void show(SimAdKind kind, const std::string& location);

    SimContext context_;
    SimAdNetworkSettings settings_;
    std::set<Slot> cached_;
    std::set<Slot> caching_;
};

}  // namespace engine::sim
