// AppEventsFront: wraps the app-events SDK. It initialises the SDK, reports app activations,
// stops the game clock while the SDK's own screens cover the game, and sends the song being played.
// An event sent before the SDK has finished initialising is dropped, not queued.
#pragma once
#include <functional>
#include <string>

#include "common/Singleton.h"

class AppEventsFront : public Singleton<AppEventsFront> {
public:
    // The name the scenes give its object.
    static constexpr const char* kObjectName = "MySocialEvents";
    static constexpr const char* kFront = "MySocialEvents";

    void InitCallback();
    void OnHideGame(bool isGameShown);
    void LogEvent(const std::string& eventName);

    void onCreate() override;

private:
    // Made on first use and reused: reports an activation once initialisation finishes.
    const std::function<void()>& activateWhenInitialised();
    std::function<void()> activateWhenInitialised_;
};
