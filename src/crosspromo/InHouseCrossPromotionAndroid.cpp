/*
 * Carries out the provider's operations as static calls on one plugin class, with arguments passed
 * as strings. The show operations share one helper that logs, records the class and calls.
 * Initialize takes its ids from the world's helper, so the helper should hold the advertising id
 * by then, and it sets the flag that both readiness queries return. In the other direction,
 * LogEvent turns event messages into the provider's notifications.
 */
#include "crosspromo/InHouseCrossPromotionAndroid.h"

#include "crosspromo/InHouseCrossPromotionHelper.h"
#include "crosspromo/InHouseEventCallback.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/PluginBridge.h"

std::string InHouseCrossPromotionAndroid::call(const std::string& method, const std::vector<std::string>& args) {
    return engine::pluginBridge().callStatic(PackageClassName, method, args);
}

// The log gets the text with the key blanked, while the plugin gets it whole.
void InHouseCrossPromotionAndroid::ActiveGame(const std::string& params) {
    engine::log::info("[CrossPromotion: ] ActiveGame " + InHouseCrossPromotionHelper::Instance(*world_).BlankSecretKey(params));
    call("ActiveGame", {params});  // answers an int nobody needs
}

void InHouseCrossPromotionAndroid::show(const char* method, const char* logLine) {
    engine::log::info(logLine);
    // Recorded before the call, so it is set even when the call throws.
    javaClass = PackageClassName;
    call(method, {});
}

void InHouseCrossPromotionAndroid::ShowInterstitial() {
    show("ShowIntertitialAds", "[CrossPromotion: ] show intertitial ads ");
}

void InHouseCrossPromotionAndroid::ShowRewardVideo() {
    show("ShowRewardAds", "[CrossPromotion: ] show reward video ads ");
}

void InHouseCrossPromotionAndroid::ShowBanner() { show("ShowBannerAds", "[CrossPromotion: ] show banner ads "); }

void InHouseCrossPromotionAndroid::SetCurrentBundleId() {
    // The bundle id goes out with a closing separator: "a.b" is sent as "a.b;". The name and
    // version calls below send their text bare.
    call("SetCurrentBundleId", {engine::deviceServices().info().bundleIdentifier + ";"});
}

// The plugin has no switch of its own for its log; the call it gets is the bundle one.
void InHouseCrossPromotionAndroid::ActiveLog(bool isShow) { SetCurrentBundleId(); }

void InHouseCrossPromotionAndroid::SetCurrentAppName() {
    call("SetCurrentAppName", {engine::deviceServices().info().productName});
}

void InHouseCrossPromotionAndroid::SetCurrentVersion() {
    call("SetCurrentVersion", {engine::deviceServices().info().version});
}

engine::Routine InHouseCrossPromotionAndroid::Initialize() {
    engine::log::info("[CrossPromotion: ] Init 0 ");
    // Both readiness queries answer false from here until the flag is set again below.
    initialized = false;
    engine::log::info("[CrossPromotion: ] Init ");
    try {
        auto& helper = InHouseCrossPromotionHelper::Instance(*world_);
        // An exception here skips InitialAds as well, since both calls share the try block.
        call("SetAdsId", {helper.GetAdsId()});
        call("InitialAds", {helper.GetSecretKey()});
    } catch (const engine::PluginError& e) {
        // The plugin may be absent; the provider still counts as initialised, as on a device.
        engine::log::warning(std::string("[CrossPromotion: ] ") + e.what());
    }
    OnEnabled();
    initialized = true;
    // The flag is already set during this wait, so readiness does not depend on the coroutine
    // finishing.
    co_await engine::Wait(1.0f);
}

void InHouseCrossPromotionAndroid::LogEvent(const std::string& eventData) {
    engine::log::info("[CrossPromotion: ] LogEvent " + eventData);
    // Takes the notification by reference, so the provider's own subscribers are called; one
    // without subscribers is passed over with no relay line in the log.
    auto relay = [](engine::Action<>& notification, const char* name) {
        if (notification.empty()) return;
        engine::log::info(std::string("[CrossPromotion: ] relay ") + name);
        notification.invoke();
    };
    // Messages are compared whole, so an event with extra text around its name is logged above but
    // not relayed.
    if (eventData == InHouseEventCallback::videoads_end) relay(OnRewardedVideoAdEnded, "OnRewardedVideoAdEnded");
    if (eventData == InHouseEventCallback::videoads_close) relay(OnRewardVideoClosed, "OnRewardVideoClosed");
    if (eventData == InHouseEventCallback::fullads_end) relay(OnInterstitialEnd, "OnInterstitialEnd");
    if (eventData == InHouseEventCallback::fullads_close) relay(OnInterstitialClosed, "OnInterstitialClosed");
}
