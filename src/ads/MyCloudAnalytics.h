// MyCloudAnalytics: the front for the game's own event catalogue (AnalyticsEvents.h). Its events
// reach no analytics service; they are kept in the engine's local analytics log only.
#pragma once
#include <string>

#include "common/Singleton.h"

class MyCloudAnalytics : public Singleton<MyCloudAnalytics> {
public:
    static constexpr const char* kFront = "MyCloudAnalytics";

    void LogEvent(const std::string& text);
    void LogEvent(const std::string& text, int score);
};
