// The settings that change how a run plays (the physics steps, a start at speed, the release
// windows): a replay holds them as its run had them and is played with them again, so a run
// replays the same whatever the player's settings are now.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Settings;
}

using SettingValues = std::vector<std::pair<std::string, std::string>>;

// Each such setting the program knows, with its value now, as text the settings read back.
SettingValues playSettingsNow(const engine::Settings& settings);

// Nothing when `key value` may stand in a replay; else why not.
std::optional<std::string> playSettingProblem(std::string_view key, const std::string& value);

// Puts a replay's settings over the program's for as long as it lives, then puts back what
// was there (a test or a command that plays several runs keeps its own).
class PlaySettingsOverride {
public:
    PlaySettingsOverride(engine::Settings& settings, const SettingValues& values);
    ~PlaySettingsOverride();
    PlaySettingsOverride(const PlaySettingsOverride&) = delete;
    PlaySettingsOverride& operator=(const PlaySettingsOverride&) = delete;

private:
    engine::Settings& settings_;
    std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};
