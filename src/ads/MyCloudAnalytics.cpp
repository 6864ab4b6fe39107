/*
 * Records events in the engine's analytics under kFront, adding a score field when one is given.
 */
#include "ads/MyCloudAnalytics.h"

#include "engine/Analytics.h"

void MyCloudAnalytics::LogEvent(const std::string& text) { engine::Analytics::get().record(kFront, text); }

void MyCloudAnalytics::LogEvent(const std::string& text, int score) {
    engine::Analytics::get().record(kFront, text, {{"score", score}});
}
