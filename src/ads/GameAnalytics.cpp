/*
 * Records events in the world's analytics under kFront, adding a "score" field when one is given.
 */
#include "ads/GameAnalytics.h"

#include "engine/Analytics.h"
#include "engine/World.h"

void GameAnalytics::LogEvent(const std::string& text) { world().analytics().record(kFront, text); }

void GameAnalytics::LogEvent(const std::string& text, int score) {
    world().analytics().record(kFront, text, {{"score", score}});
}
