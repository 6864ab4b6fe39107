// GameAnalytics: the front for the game's own event catalogue (AnalyticsEvents.h). Its events
// reach no analytics service; they are kept in the engine's local analytics log only.
#pragma once
#include <string>

#include "common/Singleton.h"

class GameAnalytics : public Singleton<GameAnalytics> {
public:
    // The name the scenes give its object.
    static constexpr const char* kObjectName = "MyCloudAnalytics";
    static constexpr const char* kFront = "MyCloudAnalytics";

    void LogEvent(const std::string& text);
    void LogEvent(const std::string& text, int score);
};
