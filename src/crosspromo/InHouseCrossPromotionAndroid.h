// The cross-promotion provider that talks to the platform's cross-promotion plugin class through
// the native plugin bridge: every operation is one static call, a log line, or a relay of an
// event message to the provider's notifications. A missing plugin class makes the calls throw
// engine::PluginError; only the Initialize routine catches it.
#pragma once
#include <optional>
#include <string>

#include "crosspromo/InHouseCrossPromotionProvider.h"

namespace engine {
class World;
}  // namespace engine

class InHouseCrossPromotionAndroid : public InHouseCrossPromotionProvider {
public:
    static constexpr const char* NAME = "CrossPromotion";
    static constexpr const char* PackageClassName = "com.brevik.inhouseads2.InHouseAdsPlugin";

    // `world` is the helper's: the one whose helper Initialize asks for the ids.
    explicit InHouseCrossPromotionAndroid(engine::World& world) : world_(&world) {}

    bool initialized = false;
    std::optional<std::string> javaClass;  // the plugin class of the last show call

    std::string Name() const override { return NAME; }
    void ActiveGame(const std::string& params) override;
    engine::Routine Initialize() override;
    void OnApplicationPaused(bool isPaused) override {}
    void OnEnabled() override {}
    void ShowInterstitial() override;
    void ShowRewardVideo() override;
    void ShowBanner() override;
    bool IsInterstitialReady() const override { return initialized; }
    bool IsRewardVideoReady() const override { return initialized; }

    void SetCurrentBundleId();
    void ActiveLog(bool isShow);
    void SetCurrentAppName();
    void SetCurrentVersion();
    void LogEvent(const std::string& eventData);

private:
    engine::World* world_;
    std::string call(const std::string& method, const std::vector<std::string>& args);
    void show(const char* method, const char* logLine);
};
