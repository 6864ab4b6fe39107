#include "ads/GameAnalytics.h"

#include "engine/Analytics.h"

void GameAnalytics::LogEvent(const std::string& text) { engine::Analytics::get().record(kFront, text); }

void GameAnalytics::LogEvent(const std::string& text, int score) {
    engine::Analytics::get().record(kFront, text, {{"score", score}});
}
