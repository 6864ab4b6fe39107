// Abstract base of a cross-promotion provider: its sixteen notifications and the operations the
// helper drives it through.
#pragma once
#include <string>

#include "engine/Action.h"
#include "engine/Routine.h"

// Notifications and operations are separate halves of the contract: nothing here raises an Action,
// so each implementation has to do that itself.
class InHouseCrossPromotionProvider {
public:
    // Virtual so that deleting a provider through a pointer to this base runs the derived
    // destructor.
    virtual ~InHouseCrossPromotionProvider() = default;

    engine::Action<> OnInitInterstitialAds;
    engine::Action<> OnInterstitialRequest;
    engine::Action<> OnInterstitialRequestFailed;
    engine::Action<> OnInterstitialRequestSuccess;
    engine::Action<> OnInterstitialShowSuccess;
    engine::Action<> OnInterstitialClosed;
    engine::Action<> OnInterstitialEnd;
    engine::Action<> OnInterstitialClicked;
    engine::Action<> OnInitRewardAds;
    engine::Action<> OnRewardVideoRequest;
    engine::Action<> OnRewardVideoShowSuccess;
    engine::Action<> OnRewardVideoClosed;
    engine::Action<> OnRewardedVideoAdsRequestSuccess;
    engine::Action<> OnRewardedVideoAdEnded;
    engine::Action<> OnRewardedVideoAdRequestFailed;
    engine::Action<> OnRewardedVideoAdClicked;

    virtual std::string Name() const = 0;
    virtual void ActiveGame(const std::string& params) = 0;
    // Returns a routine rather than a result, so an implementation can wait inside it with
    // co_await.
    virtual engine::Routine Initialize() = 0;
    virtual void OnApplicationPaused(bool isPaused) = 0;
    virtual void OnEnabled() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowRewardVideo() = 0;
    virtual void ShowBanner() = 0;
    // ShowInterstitial returns nothing, so a caller that needs to know beforehand whether an ad
    // can be shown has to ask here; IsRewardVideoReady does the same for ShowRewardVideo.
    virtual bool IsInterstitialReady() const = 0;
    virtual bool IsRewardVideoReady() const = 0;
};
