// Front of the cross-promotion client: creates the providers, gives the plugin the device's and
// the app's details in one parameter string, forwards show requests to the first provider, and
// turns the plugin's event messages (routed here by the plugin bridge) into one-shot completions.
// Nothing in the game starts it; a host calls Initialize() and then the show operations.
//
// Settings: crosspromo.isShowLog (true), crosspromo.iosSecretKey, crosspromo.androidSecretKey
// (empty). No log line carries a secret key: the parameter string is logged with
// every occurrence of its key blanked.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crosspromo/InHouseCrossPromotionProvider.h"
#include "engine/Behaviour.h"
#include "engine/DeviceInfo.h"
#include "engine/Ref.h"

namespace engine {
class World;
}  // namespace engine

class InHouseCrossPromotionHelper : public engine::Behaviour {
public:
    // The serving one of `world` (the class's `instance`), or none.
    static InHouseCrossPromotionHelper* of(const engine::World& world);
    // The helper; when none exists, a new object with one is made in `world` and serves.
    static InHouseCrossPromotionHelper& Instance(engine::World& world);

    bool isShowLog = true;
    std::string iosSecretKey;
    std::string androidSecretKey;
    bool initialized = false;
    std::string advertisingId;
    std::vector<std::string> adsProviders{"Crosspromotion"};
    std::map<std::string, std::shared_ptr<InHouseCrossPromotionProvider>> adsProvidersMap;
    std::vector<std::shared_ptr<InHouseCrossPromotionProvider>> interstitialProviders;

    engine::Action<> OnInterstitialInitEvent;
    engine::Action<> OnRewardVideoInitEvent;
    std::function<void(bool)> OnInterstitialClosedEvent;
    std::function<void(bool)> OnRewardVideoClosedEvent;
    std::function<void(bool)> OnBannerClosedEvent;

    void onCreate() override;
    void onDestroy() override;

    void Initialize();
    void ActiveCPro();
    // The platform's answer to the advertising-identifier request.
    void OnAdvertisingIdentifier(const engine::AdvertisingIdAnswer& answer);

    // Throw std::out_of_range when there is no provider (Initialize first).
    void ShowInterstitialAds(std::function<void(bool)> onComplete);
    void ShowRewardVideoAds(std::function<void(bool)> onComplete);
    void ShowRewardBannerAds(std::function<void(bool)> onComplete);

    void LogEvent(const std::string& eventData);
    std::shared_ptr<InHouseCrossPromotionProvider> GetAdsProvider(const std::string& name) const;
    bool IsAdsProviderInitialized(const std::string& adsProviderName) const;
    const std::string& GetAdsId() const { return advertisingId; }
    const std::string& GetSecretKey() const;
    void OnApplicationPause(bool isPaused);

    // The parameter string's fields, in order, each followed by ";" (and two more at the end).
    std::string BuildParams() const;
    // `text` with every occurrence of `secret` removed, for a log or a printout.
    static std::string BlankSecret(const std::string& text, const std::string& secret);
    // The same with the secret key in use.
    std::string BlankSecretKey(const std::string& text) const;

private:
    void subscribe(InHouseCrossPromotionProvider& p);
    InHouseCrossPromotionProvider& firstProvider() const;
    static void complete(std::function<void(bool)>& completion, bool result);

    engine::ActionId receiver_ = 0;
};
