// AdNetworkC: interstitials and rewarded videos cached and shown at named locations.
// Only the operations the ad mediator uses. The completion event reaches the game on the game
// thread, from the frame loop.
#pragma once
#include <string>

#include "engine/Action.h"

namespace engine {

class AdNetworkC {
public:
    virtual ~AdNetworkC() = default;

    virtual void cacheInterstitial(const std::string& location) = 0;
    virtual bool hasInterstitial(const std::string& location) const = 0;
    virtual void showInterstitial(const std::string& location) = 0;

    virtual void cacheRewardedVideo(const std::string& location) = 0;
    virtual bool hasRewardedVideo(const std::string& location) const = 0;
    virtual void showRewardedVideo(const std::string& location) = 0;

    // A rewarded video was watched to its end: the location and the reward amount.
    Action<const std::string&, int> didCompleteRewardedVideo;
};

// The current world's AdNetworkC, from the program's platform services.
AdNetworkC& adNetworkC();

}  // namespace engine
