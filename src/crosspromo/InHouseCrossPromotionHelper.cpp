/*
 * Connects a host's show requests with the plugin's later event messages. Initialize creates the
 * provider and asks for the advertising id; the answer triggers the parameter string and the
 * subscriptions. A show call stores its completion and passes the request to the first provider.
 * The outcome can come back through the bridge receiver or through a provider notification, and
 * both routes end in complete(), which uses up the stored function, so a request is answered at
 * most once.
 */
#include "crosspromo/InHouseCrossPromotionHelper.h"

#include <stdexcept>

#include "common/WorldInstance.h"
#include "crosspromo/LocalAddress.h"
#include "crosspromo/InHouseCrossPromotionAndroid.h"
#include "crosspromo/InHouseEventCallback.h"
#include "engine/Log.h"
#include "engine/PluginBridge.h"
#include "engine/Settings.h"
#include "engine/World.h"

InHouseCrossPromotionHelper& InHouseCrossPromotionHelper::Instance(engine::World& world) {
    if (auto* h = of(world)) return *h;
    auto& o = world.createObject("InHouseCrossPromotionHelper");
    return o.addComponent<InHouseCrossPromotionHelper>();
}

InHouseCrossPromotionHelper* InHouseCrossPromotionHelper::of(const engine::World& world) { return WorldInstance<InHouseCrossPromotionHelper>::in(world); }

void InHouseCrossPromotionHelper::onCreate() {
    engine::World& world = gameObject().world();
    // A duplicate returns before it reads settings or adds a receiver. Its receiver_ stays 0,
    // which makes onDestroy skip the removal.
    if (auto* serving = of(world); serving && serving != this) {
        world.destroy(gameObject());
        return;
    }
    WorldInstance<InHouseCrossPromotionHelper>::serve(world, this);
    auto& s = world.settings();
    isShowLog = s.getBool("crosspromo.isShowLog", true);
    iosSecretKey = s.getString("crosspromo.iosSecretKey", "");
    androidSecretKey = s.getString("crosspromo.androidSecretKey", "");
    // The callback holds a bare `this`, so the receiver must be removed before the helper goes
    // away; onDestroy does that with the id kept here.
    receiver_ = engine::pluginBridge().addReceiver(InHouseCrossPromotionAndroid::PackageClassName, this,
                                                   [this](const std::string& m) { LogEvent(m); });
}

void InHouseCrossPromotionHelper::onDestroy() {
    if (receiver_) engine::pluginBridge().removeReceiver(InHouseCrossPromotionAndroid::PackageClassName, receiver_);
}

void InHouseCrossPromotionHelper::Initialize() {
    // Providers must exist before the request is made, because the answer handler calls
    // firstProvider(), which throws on an empty list.
    ActiveCPro();
    // The answer may come after the helper is gone, so the lambda holds a Ref and does nothing
    // when it no longer resolves.
    engine::Ref<InHouseCrossPromotionHelper> self(this);
    engine::deviceServices().requestAdvertisingIdentifier([self](const engine::AdvertisingIdAnswer& a) {
        if (auto* h = self.get()) h->OnAdvertisingIdentifier(a);
    });
}

void InHouseCrossPromotionHelper::ActiveCPro() {
    if (initialized) return;
    initialized = true;
    // A map filled beforehand is kept, but this return also skips the loop below, so whoever fills
    // it must fill interstitialProviders too.
    if (!adsProvidersMap.empty()) return;
    for (auto& name : adsProviders) {
        if (name == "Crosspromotion") {
            adsProvidersMap[name] = std::make_shared<InHouseCrossPromotionAndroid>(gameObject().world());
            break;
        }
    }
    // Follows the order of adsProviders, not the map's sorted order, as the first entry is the one
    // that serves show requests. Both containers share the same provider object.
    for (auto& name : adsProviders) {
        auto it = adsProvidersMap.find(name);
        if (it != adsProvidersMap.end()) interstitialProviders.push_back(it->second);
    }
}

std::string InHouseCrossPromotionHelper::BuildParams() const {
    const engine::DeviceInfo& d = engine::deviceServices().info();
    // The receiver of the string can tell fields apart by position alone, so the order is fixed
    // and an empty field still gets its separator. With just the fields "a", "" and "b" the result
    // would be "a;;b;;;".
    const std::string fields[] = {
        advertisingId, d.bundleIdentifier, d.version,         d.productName,    GetSecretKey(), isShowLog ? "True" : "False",
        d.deviceModel, d.deviceName,       d.deviceType,      d.operatingSystem, d.systemLanguage,
        LocalAddress::GetLocalIPAddress(),
    };
    std::string out;
    for (auto& f : fields) out += f + ";";
    return out + ";;";
}

// The test for an empty secret is also what lets the loop end: an empty string is found at every
// position and `from` would never advance.
std::string InHouseCrossPromotionHelper::BlankSecret(const std::string& text, const std::string& secret) {
    // By value, not by place: a key holding the field separator spans more than one field.
    if (secret.empty()) return text;
    // Copies the stretches between matches. For "a;key;b;key;" and "key", matches at 2 and 8 give
    // "a;", then ";b;", and the tail ";" completes "a;;b;;".
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, from)) {
        out.append(text, from, at - from);
        from = at + secret.size();
    }
    return out.append(text, from, std::string::npos);
}

std::string InHouseCrossPromotionHelper::BlankSecretKey(const std::string& text) const {
    return BlankSecret(text, GetSecretKey());
}

void InHouseCrossPromotionHelper::OnAdvertisingIdentifier(const engine::AdvertisingIdAnswer& answer) {
    advertisingId = answer.advertisingId;
    // Without an identifier the plugin is told nothing and no notification is subscribed to.
    if (advertisingId.empty()) return;
    const std::string params = BuildParams();
    engine::log::info("[CrossPromotion: ] params 2 " + BlankSecretKey(params));
    firstProvider().ActiveGame(params);
    for (auto& [name, p] : adsProvidersMap) subscribe(*p);
}

// Closed and End lead to the same completion, so whichever arrives first answers the request and
// the other finds it empty. Notifications that need no reaction get a handler that does nothing.
void InHouseCrossPromotionHelper::subscribe(InHouseCrossPromotionProvider& p) {
    auto nothing = [] {};
    p.OnInitInterstitialAds.add(this, [this] { OnInterstitialInitEvent.invoke(); });
    p.OnInterstitialRequest.add(this, nothing);
    p.OnInterstitialRequestFailed.add(this, nothing);
    p.OnInterstitialRequestSuccess.add(this, nothing);
    p.OnInterstitialShowSuccess.add(this, nothing);
    p.OnInterstitialClosed.add(this, [this] { complete(OnInterstitialClosedEvent, true); });
    p.OnInterstitialEnd.add(this, [this] { complete(OnInterstitialClosedEvent, true); });
    p.OnInterstitialClicked.add(this, nothing);
    p.OnInitRewardAds.add(this, [this] { OnRewardVideoInitEvent.invoke(); });
    p.OnRewardVideoRequest.add(this, nothing);
    p.OnRewardVideoShowSuccess.add(this, nothing);
    p.OnRewardVideoClosed.add(this, [this] { complete(OnRewardVideoClosedEvent, true); });
    p.OnRewardedVideoAdsRequestSuccess.add(this, nothing);
    p.OnRewardedVideoAdEnded.add(this, [this] { complete(OnRewardVideoClosedEvent, true); });
    p.OnRewardedVideoAdRequestFailed.add(this, nothing);
    p.OnRewardedVideoAdClicked.add(this, nothing);
}

InHouseCrossPromotionProvider& InHouseCrossPromotionHelper::firstProvider() const {
    if (interstitialProviders.empty())
        throw std::out_of_range("no cross-promotion provider: call InHouseCrossPromotionHelper.Initialize first");
    return *interstitialProviders.front();
}

void InHouseCrossPromotionHelper::ShowInterstitialAds(std::function<void(bool)> onComplete) {
    // Stored before the provider is called, so an event that arrives during the call already finds
    // it. A completion still pending from an earlier show is replaced and will not be called.
    OnInterstitialClosedEvent = std::move(onComplete);
    firstProvider().ShowInterstitial();
}

void InHouseCrossPromotionHelper::ShowRewardVideoAds(std::function<void(bool)> onComplete) {
    OnRewardVideoClosedEvent = std::move(onComplete);
    firstProvider().ShowRewardVideo();
}

void InHouseCrossPromotionHelper::ShowRewardBannerAds(std::function<void(bool)> onComplete) {
    OnBannerClosedEvent = std::move(onComplete);
    firstProvider().ShowBanner();
}

void InHouseCrossPromotionHelper::complete(std::function<void(bool)>& completion, bool result) {
    // Cleared before the call, so a second report of the same advert finds nothing, and a new
    // show started from inside the completion keeps its own.
    auto fn = std::move(completion);
    // A moved-from std::function is left in an unspecified state, so it has to be emptied
    // explicitly.
    completion = nullptr;
    if (fn) fn(result);
}

// Runs for each message the bridge delivers. Init, end and close messages must match exactly,
// while errors are searched for inside the text, so a message with added detail still counts.
void InHouseCrossPromotionHelper::LogEvent(const std::string& eventData) {
    using E = InHouseEventCallback;
    if (eventData == E::videoads_init) OnRewardVideoInitEvent.invoke();
    if (eventData == E::videoads_end) complete(OnRewardVideoClosedEvent, true);
    if (eventData == E::videoads_close) complete(OnRewardVideoClosedEvent, true);
    // An error matters while a completion is pending; after an end or close has used it up, a late
    // error is neither logged nor reported.
    if (eventData.find(E::videoads_error) != std::string::npos && OnRewardVideoClosedEvent) {
        engine::log::error("ad request failed to load: " + eventData);
        complete(OnRewardVideoClosedEvent, false);
    }
    if (eventData == E::fullads_init) OnInterstitialInitEvent.invoke();
    if (eventData == E::fullads_end) complete(OnInterstitialClosedEvent, true);
    if (eventData == E::fullads_close) complete(OnInterstitialClosedEvent, true);
    if (eventData.find(E::fullads_error) != std::string::npos && OnInterstitialClosedEvent) {
        engine::log::error("ad request failed to load: " + eventData);
        complete(OnInterstitialClosedEvent, false);
    }
}

std::shared_ptr<InHouseCrossPromotionProvider> InHouseCrossPromotionHelper::GetAdsProvider(const std::string& name) const {
    auto it = adsProvidersMap.find(name);
    return it == adsProvidersMap.end() ? nullptr : it->second;
}

// An unknown name gives false. For the Android provider the answer is its own flag, which its
// Initialize routine sets; creating it in ActiveCPro is not enough.
bool InHouseCrossPromotionHelper::IsAdsProviderInitialized(const std::string& adsProviderName) const {
    auto p = GetAdsProvider(adsProviderName);
    return p && p->IsInterstitialReady();
}

// Chosen anew at each call and returned by reference to the member, so a key changed later is
// picked up by the next parameter string and by the blanking alike.
const std::string& InHouseCrossPromotionHelper::GetSecretKey() const {
    return engine::deviceServices().info().isIOS ? iosSecretKey : androidSecretKey;
}

void InHouseCrossPromotionHelper::OnApplicationPause(bool isPaused) {
    for (auto& [name, p] : adsProvidersMap) p->OnApplicationPaused(isPaused);
}
