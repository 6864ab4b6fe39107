/*
 * Chooses between three advert networks, A, B and C, for rewarded videos and interstitials: a show
 * call asks them in that order and takes the first with an advert ready. Start-up must run first,
 * as it sets the networks up, hooks their events to this object and requests the first adverts. A
 * rewarded show keeps the caller's completion in a slot belonging to the chosen network, and that
 * network's result event later runs it. An interstitial is marked as due at the end of a run and
 * shown by a separate call, unless the NO_ADS preference exists.
 */
#include "ads/AdMediator.h"

#include "common/ProgressKeys.h"
#include "engine/PreferenceStore.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

// The shortest text that reads back as the same float, as the timer line has always shown it.
std::string floatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end pointer it returns sets the length.
    return std::string(buf, r.ptr);
}

std::string doubleText(double v) {
    // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so
    // 32 always suffice and the error code needs no check.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A copy runs, so a completion that shows another advert (and so replaces itself) stays alive.
void call(const AdMediator::Completion& stored, bool success) {
    // A caller may pass no completion, and an event may come before any was stored; both end here.
    if (!stored) return;
    AdMediator::Completion completion = stored;
    completion(success);
}

// An account id; a mistyped one is reported without its value, which stays out of every log.
std::string readAccount(const char* key, const char* placeholder) {
    try {
        // Read as the advert mediator is made, before it has an object and so a world.
        return engine::Settings::get().getString(key, placeholder);
    } catch (const engine::SettingsError&) {
        throw engine::SettingsError(std::string("setting \"") + key + "\": expected a string (value not shown)");
    }
}

}  // namespace

// The ids are read once, here, so later changes to the settings do not reach this object. A
// mistyped one throws out of the constructor, and no mediator is made.
AdMediator::AdMediator()
    : gameId(readAccount("ads.gameId", "0000000")),
      appId(readAccount("ads.appId", "app-id-placeholder")),
      adInterstitialId(readAccount("ads.adInterstitialId", "interstitial-unit-placeholder")),
      adRewardId(readAccount("ads.adRewardId", "reward-unit-placeholder")) {}

void AdMediator::onStart() {
    if (!isServingInstance()) return;  // a copy on its way out sets nothing up
    // Network B may already be running when this object starts, so it is initialized only once.
    auto& b = engine::adNetworkB();
    if (b.isSupported() && !b.isInitialized()) b.initialize(gameId, false);

    auto& a = engine::adNetworkA();
    a.initialize(appId);

    // Must be set before the reward request that follows, which returns without loading while this
    // pointer is null.
    rewardBasedVideo = &a.rewardBasedVideo();
    RequestAdNetworkAReward();
    RequestAdNetworkAInterstitial();

    // Tied to this object: the rewarded-video object outlives it.
    auto& v = *rewardBasedVideo;
    v.onAdLoaded.add(*this, [this] { HandleRewardBasedVideoLoaded(); });
    v.onAdFailedToLoad.add(*this, [this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); });
    v.onAdOpening.add(*this, [this] { HandleRewardBasedVideoOpened(); });
    v.onAdStarted.add(*this, [this] { HandleRewardBasedVideoStarted(); });
    v.onAdRewarded.add(*this, [this](const engine::AdNetworkAReward& r) { HandleRewardBasedVideoRewarded(r); });
    v.onAdClosed.add(*this, [this] { HandleRewardBasedVideoClosed(); });
    v.onAdLeavingApplication.add(*this, [this] { HandleRewardBasedVideoLeftApplication(); });

    auto& c = engine::adNetworkC();
    c.cacheRewardedVideo(kHomeScreen);
    c.cacheInterstitial(kHomeScreen);
    c.didCompleteRewardedVideo.add(*this, [this](const std::string& loc, int reward) {
        didCompleteRewardedVideo(loc, reward);
    });
}

// The countdown runs on below zero without a clamp; its reader only tests whether it is above
// zero.
void AdMediator::onUpdate() { adsTimer -= engine::Time::deltaTime(); }

// Each network has its own completion slot, so a later show replaces only the completion kept for
// the same network. Showing through A or C, or finding nothing ready, goes on to request new
// videos from A and C for a later call.
void AdMediator::ShowRewardAds(Completion completion) {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        engine::log::info("Showing AdNetworkA rewarded video");
        rewardBasedVideo->show();
        rewardAdNetworkACallback = std::move(completion);
    } else if (engine::adNetworkB().isReady(kRewardedPlacement)) {
        // The result may arrive after this object is gone. The Ref then yields null and the result
        // is dropped, where a captured this would dangle.
        engine::Ref<AdMediator> self(this);
        engine::AdNetworkBShowOptions options;
        options.resultCallback = [self](engine::AdNetworkBShowResult r) {
            if (auto* me = self.get()) me->RewardAdNetworkBHandle(r);
        };
        engine::adNetworkB().show(kRewardedPlacement, options);
        rewardAdNetworkBCallback = std::move(completion);
        // The requests below are for A and C, whose videos this show did not use up.
        return;
    } else if (engine::adNetworkC().hasRewardedVideo(kMainMenu)) {
        engine::adNetworkC().showRewardedVideo(kMainMenu);
        rewardAdNetworkCCallback = std::move(completion);
        engine::log::info("Showing AdNetworkC rewarded video");
    }
    RequestAdNetworkAReward();
    engine::adNetworkC().cacheRewardedVideo(kMainMenu);
}

// Only marks the advert as due, so several requests before the next ShowDueInterstitial still lead
// to one advert.
void AdMediator::RequestInterstitialAtRunEnd() {
    if (interstitialsOff()) return;
    interstitialDue_ = true;
}

void AdMediator::ShowDueInterstitial() {
    if (!interstitialDue_) return;
    // Cleared before the preference is tested, so a request is used up even when adverts are off
    // and cannot surface later.
    interstitialDue_ = false;
    // Tested again because the preference may have been set since the request was made.
    if (!interstitialsOff()) ShowInterstitial();
}

// The key's presence decides, not its value: a stored 0 would turn interstitials off just as 1
// does.
bool AdMediator::interstitialsOff() const { return world().preferences().hasKey(ProgressKeys::NO_ADS); }

void AdMediator::TurnInterstitialsOff() {
    world().preferences().setInt(ProgressKeys::NO_ADS, 1);
    // An advert already marked as due is withdrawn too, so none follows the switch.
    interstitialDue_ = false;
}

bool AdMediator::ShowInterstitial() {
    if (adsTimer > 0) engine::log::info("calling show ads but timer is counting" + floatText(adsTimer));

    bool shown = true;
    if (adNetworkAInterstitial && adNetworkAInterstitial->isLoaded()) {
        adNetworkAInterstitial->show();
    } else if (engine::adNetworkB().isReady()) {
        engine::adNetworkB().show();
    } else if (engine::adNetworkC().hasInterstitial(kHomeScreen)) {
        engine::adNetworkC().showInterstitial(kHomeScreen);
    } else {
        shown = false;
    }
    if (shown) {
        // The countdown restarts only when a network had an advert to show, not on a failed
        // attempt.
        adsTimer = kAdsTimerSeconds;
        return true;
    }
    // No network was ready, so A and C are asked to load one for a later call.
    engine::adNetworkC().cacheInterstitial(kHomeScreen);
    RequestAdNetworkAInterstitial();
    return true;
}

void AdMediator::RequestAdNetworkAReward() {
    // Before start there is no video object yet; start makes the first request.
    if (!rewardBasedVideo) return;
    engine::AdNetworkARequest request;
    rewardBasedVideo->loadAd(request, adRewardId);
}

// Each call replaces the held interstitial with a new one that has yet to load. ShowInterstitial
// gets here only when A has none loaded, so no ready advert is thrown away there.
void AdMediator::RequestAdNetworkAInterstitial() {
    adNetworkAInterstitial = engine::adNetworkA().createInterstitial(adInterstitialId);
    engine::AdNetworkARequest request;
    adNetworkAInterstitial->loadAd(request);
}

// Only a video watched to its end counts as success; skipped and failed both hand false to the
// completion.
void AdMediator::RewardAdNetworkBHandle(engine::AdNetworkBShowResult result) {
    switch (result) {
        case engine::AdNetworkBShowResult::Finished:
            engine::log::info("The ad was successfully shown.");
            call(rewardAdNetworkBCallback, true);
            break;
        case engine::AdNetworkBShowResult::Skipped:
            engine::log::info("The ad was skipped before reaching the end.");
            call(rewardAdNetworkBCallback, false);
            break;
        case engine::AdNetworkBShowResult::Failed:
            engine::log::error("The ad failed to be shown.");
            call(rewardAdNetworkBCallback, false);
            break;
    }
}

void AdMediator::HandleRewardBasedVideoLoaded() { engine::log::info("HandleRewardBasedVideoLoaded event received"); }

void AdMediator::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    engine::log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdMediator::HandleRewardBasedVideoOpened() { engine::log::info("HandleRewardBasedVideoOpened event received"); }

void AdMediator::HandleRewardBasedVideoStarted() { engine::log::info("HandleRewardBasedVideoStarted event received"); }

void AdMediator::HandleRewardBasedVideoClosed() { engine::log::info("HandleRewardBasedVideoClosed event received"); }

// Among A's video events this is the one that runs the completion; the others only log. The amount
// and type go to the log alone, so the caller learns that a reward was earned but not its size.
void AdMediator::HandleRewardBasedVideoRewarded(const engine::AdNetworkAReward& reward) {
    engine::log::info("HandleRewardBasedVideoRewarded event received for " + doubleText(reward.amount) + " " +
                      reward.type);
    call(rewardAdNetworkACallback, true);
}

void AdMediator::HandleRewardBasedVideoLeftApplication() {
    engine::log::info("HandleRewardBasedVideoLeftApplication event received");
}

// The location and amount are ignored: a completed video at any location runs the completion last
// stored for C, or nothing if there is none.
void AdMediator::didCompleteRewardedVideo(const std::string&, int) {
    engine::log::info("called didCompleteRewardedVideo");
    call(rewardAdNetworkCCallback, true);
}

void AdMediator::HandleInterstitialInit() { engine::log::info("On Intertitial Init"); }

void AdMediator::HandleRewardVideoInit() { engine::log::info("On RewardVideo Init"); }
