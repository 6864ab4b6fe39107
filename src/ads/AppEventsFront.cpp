/*
 * Brings up the app-events SDK from the serving instance and reports an activation once it is
 * ready. LogEvent starts the SDK itself if it is not initialised; otherwise the event goes to the
 * log, the SDK and the world's analytics record.
 */
#include "ads/AppEventsFront.h"

#include "engine/Analytics.h"
#include "engine/AppEventsSdk.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

void AppEventsFront::onCreate() {
    Singleton<AppEventsFront>::onCreate();
    if (!isServingInstance()) return;  // a copy that is being removed sets nothing up

    auto& sdk = engine::appEventsSdk();
    if (sdk.isInitialized()) {
        sdk.activateApp();
        return;
    }
    // The SDK may call back after this object is gone, so both callbacks hold a Ref and do nothing
    // once it gives null.
    engine::Ref<AppEventsFront> self(this);
    sdk.init([self] { if (auto* me = self.get()) me->InitCallback(); },
             [self](bool shown) { if (auto* me = self.get()) me->OnHideGame(shown); });
}

void AppEventsFront::InitCallback() {
    auto& sdk = engine::appEventsSdk();
    if (sdk.isInitialized()) sdk.activateApp();
    else engine::log::warning("Failed to initialize the app events SDK");
}

void AppEventsFront::OnHideGame(bool isGameShown) { engine::Time::setTimeScale(isGameShown ? 1.0f : 0.0f); }

void AppEventsFront::LogEvent(const std::string& eventName) {
    auto& sdk = engine::appEventsSdk();
    if (!sdk.isInitialized()) {
        sdk.init(activateWhenInitialised());
        return;
    }
    engine::log::info("GAME EVENT : " + eventName);
    sdk.logAppEvent(eventName);
    world().analytics().record(kFront, eventName);
}

const std::function<void()>& AppEventsFront::activateWhenInitialised() {
    // Captures nothing, so it needs no Ref to this object.
    if (!activateWhenInitialised_) activateWhenInitialised_ = [] { engine::appEventsSdk().activateApp(); };
    return activateWhenInitialised_;
}
