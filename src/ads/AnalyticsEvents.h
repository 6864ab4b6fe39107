// The analytics event catalogue: every event name the game sends, in one place, so each sender
// spells it the same way. All go through GameAnalytics::LogEvent except playSong, which goes
// through AppEventsFront::LogEvent. Level numbers are written in decimal with no separator.
#pragma once
#include <string>

namespace AnalyticsEvents {

inline constexpr const char* GAME_START = "game_start";
inline constexpr const char* GAME_FAILED = "game_failed";
inline constexpr const char* NEW_HIGHSCORE = "new_highscore";
inline constexpr const char* FIRST_ENDLESS = "first_endless";
inline constexpr const char* PRESS_BUTTON_HOME = "press_button_home";
inline constexpr const char* PRESS_BUTTON_RETRY = "press_button_retry";
inline constexpr const char* PRESS_BUTTON_REVIVE = "press_button_revive";
inline constexpr const char* VIDEOADS_SHOW = "videoads_show";
inline constexpr const char* PASSED_TUTORIAL_1 = "passed_tutorial_1";
inline constexpr const char* PASSED_TUTORIAL_2 = "passed_tutorial_2";

inline std::string startLevel(int level) { return "start_level_" + std::to_string(level); }
// stars is the run's star count after the star: 1, 2 or 3 ("earn_2start_level_7").
inline std::string earnStars(int stars, int level) {
    return "earn_" + std::to_string(stars) + "start_level_" + std::to_string(level);
}
inline std::string firstWinLevel(int level) { return "first_win_level_" + std::to_string(level); }
inline std::string playSong(const std::string& fileName) { return "PlaySong" + fileName; }

}  // namespace AnalyticsEvents
