// AdNetworkA: interstitials and rewarded videos addressed by an application id and ad unit ids.
// Only the operations the ad mediator uses. Events and load results reach the game on the game
// thread, from the frame loop, never from inside the call that caused them.
#pragma once
#include <memory>
#include <string>

#include "engine/Action.h"

namespace engine {

// An ad request. The game builds it empty: no targeting.
struct AdNetworkARequest {};

struct AdNetworkAReward {
    std::string type;
    double amount = 0;
};

// The network's single process-wide rewarded-video object.
class AdNetworkARewardedVideo {
public:
    virtual ~AdNetworkARewardedVideo() = default;

    virtual void loadAd(const AdNetworkARequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;

    Action<> onAdLoaded;
    Action<const std::string&> onAdFailedToLoad;  // the network's message
    Action<> onAdOpening;
    Action<> onAdStarted;
    Action<const AdNetworkAReward&> onAdRewarded;
    Action<> onAdClosed;
    Action<> onAdLeavingApplication;
};

// One interstitial, bound to its ad unit id when created; shown at most once.
class AdNetworkAInterstitial {
public:
    virtual ~AdNetworkAInterstitial() = default;

    virtual void loadAd(const AdNetworkARequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class AdNetworkA {
public:
    virtual ~AdNetworkA() = default;

    virtual void initialize(const std::string& appId) = 0;
    virtual AdNetworkARewardedVideo& rewardBasedVideo() = 0;
    virtual std::shared_ptr<AdNetworkAInterstitial> createInterstitial(const std::string& adUnitId) = 0;
};

// The current world's AdNetworkA, from the program's platform services.
AdNetworkA& adNetworkA();

}  // namespace engine
