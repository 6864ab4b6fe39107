/*
 * Carries the settings that shape a run as key and text pairs, so that a run can be repeated under
 * the same ones. One fixed key list decides what is captured from the live settings and which keys
 * are accepted back. The override object then lays such pairs over the live settings and undoes
 * them on destruction, so the settings object must outlive it.
 */
#include "autoplay/PlaySettings.h"

#include <cstdio>

#include "engine/SettingDefinition.h"
#include "engine/Settings.h"

namespace {

// Everything else (sound, drawing, accounts, folders) leaves the run's moves and outcome alone.
// play.assist widens the release windows once it exists.
constexpr std::string_view kPlaySettings[] = {"physics.step", "physics.levelStep", "play.speedStepsBeforeStart",
                                              "play.assist"};

bool changesPlay(std::string_view key) {
    for (std::string_view k : kPlaySettings)
        if (k == key) return true;
    return false;
}

}  // namespace

SettingValues playSettingsNow(const engine::Settings& settings) {
    SettingValues out;
    for (std::string_view key : kPlaySettings) {
        const engine::SettingDefinition* def = engine::findSetting(key);
        // A listed key with no definition is skipped, so the list may name a setting ahead of its
        // existence.
        if (!def) continue;
        std::string text;
        switch (def->type) {
            case engine::SettingType::Number: {
                char buf[40];
                // Seventeen significant digits let a double survive the trip through text
                // unchanged; 0.1 becomes 0.10000000000000001 and reads back as the same value.
                std::snprintf(buf, sizeof buf, "%.17g", settings.getNumber(key));
                text = buf;
                break;
            }
            case engine::SettingType::Int: text = std::to_string(settings.getInt(key)); break;
            case engine::SettingType::Bool: text = settings.getBool(key) ? "true" : "false"; break;
            case engine::SettingType::String: text = settings.getString(key); break;
        }
        out.emplace_back(std::string(key), text);
    }
    return out;
}

std::optional<std::string> playSettingProblem(std::string_view key, const std::string& value) {
    const engine::SettingDefinition* def = engine::findSetting(key);
    if (!def || !changesPlay(key))
        return "\"" + std::string(key) + "\" is not a setting that changes play";
    if (auto problem = engine::settingProblem(*def, value, false, false))
        return "setting \"" + std::string(key) + "\": " + *problem + ", not \"" + value + "\"";
    return std::nullopt;
}

PlaySettingsOverride::PlaySettingsOverride(engine::Settings& settings, const SettingValues& values)
    : settings_(settings) {
    for (const auto& [key, value] : values) {
        // The earlier override is noted before set replaces it; an empty optional records that
        // there was none.
        before_.emplace_back(key, settings.overrideOf(key));
        settings.set(key, value);
    }
}

PlaySettingsOverride::~PlaySettingsOverride() {
    // Undone newest first: if a key came twice, its second entry holds the first one's value, so
    // only the backward order ends at the original.
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
        if (it->second)
            settings_.set(it->first, *it->second);
        else
            settings_.unset(it->first);
    }
}
