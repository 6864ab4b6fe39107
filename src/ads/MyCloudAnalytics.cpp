/*
 * Each event becomes one analytics record filed under kFront; the overload with a score attaches
 * it.
 */
#include "ads/MyCloudAnalytics.h"

#include "engine/Analytics.h"
#include "engine/World.h"

void MyCloudAnalytics::LogEvent(const std::string& text) { world().analytics().record(kFront, text); }

void MyCloudAnalytics::LogEvent(const std::string& text, int score) {
    world().analytics().record(kFront, text, {{"score", score}});
}
