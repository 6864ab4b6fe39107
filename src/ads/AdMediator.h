// AdMediator: the one place through which the game shows adverts. It fronts three ad networks and,
// for every request, asks them in the fixed order A, B, C and shows the first advert that is ready.
// A rewarded video's outcome comes back through the completion the caller gives; a network that
// shows nothing never calls it. A completion is kept per network until the next show on that
// network replaces it, so a late event still reaches it: a completion that touches a scene object
// must hold an engine::Ref to it and check it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/AdNetworkA.h"
#include "engine/AdNetworkB.h"
#include "engine/AdNetworkC.h"
#include "common/Singleton.h"

class AdMediator : public Singleton<AdMediator> {
public:
    // The name the scenes give its object.
    static constexpr const char* kObjectName = "MyMoney";
    using Completion = std::function<void(bool)>;

    static constexpr float kAdsTimerSeconds = 90;
    static constexpr const char* kRewardedPlacement = "rewardedVideo";
    static constexpr const char* kHomeScreen = "Home Screen";
    static constexpr const char* kMainMenu = "Main Menu";

    // Reads the network accounts from the settings ads.gameId, ads.appId, ads.adInterstitialId and
    // ads.adRewardId (placeholders by default). They are never written to the log.
    AdMediator();

    // Settings.
    std::string gameId;            // AdNetworkB game id: decimal digits
    std::string appId;             // AdNetworkA application id
    std::string adInterstitialId;  // AdNetworkA ad unit id for interstitials
    std::string adRewardId;        // AdNetworkA ad unit id for rewarded videos

    // State.
    Completion rewardAdNetworkACallback;
    Completion rewardAdNetworkBCallback;
    Completion rewardAdNetworkCCallback;
    std::shared_ptr<engine::AdNetworkAInterstitial> adNetworkAInterstitial;
    engine::AdNetworkARewardedVideo* rewardBasedVideo = nullptr;  // taken at start
    float adsTimer = kAdsTimerSeconds;

    void ShowRewardAds(Completion completion);
    bool ShowInterstitial();
    // The run's end asks for an interstitial; it is shown when the player leaves the result panel
    // (ShowDueInterstitial: retry, next or home), so the crash, the finish and the result are
    // always seen first. Nothing is due or shown once the player turned interstitials off.
    void RequestInterstitialAtRunEnd();
    bool interstitialDue() const { return interstitialDue_; }
    void ShowDueInterstitial();
    // The no-ads switch: interstitials off for good (store key NoAds); rewarded adverts, which the
    // player asks for, stay.
    bool interstitialsOff() const;
    void TurnInterstitialsOff();
    void RequestAdNetworkAReward();
    void RequestAdNetworkAInterstitial();

    void RewardAdNetworkBHandle(engine::AdNetworkBShowResult result);

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const engine::AdNetworkAReward& reward);
    void HandleRewardBasedVideoLeftApplication();

    void didCompleteRewardedVideo(const std::string& location, int reward);

    void HandleInterstitialInit();
    void HandleRewardVideoInit();

    void onStart() override;
    void onUpdate() override;

private:
    bool interstitialDue_ = false;
};
