// The schema of the settings: every key the program knows, with its type, default and allowed
// values. The table itself is SettingDefinitions.cpp; a subsystem that reads a new key adds one
// row there, so start-up can check the key and a typo of it gets pointed at.
#pragma once
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class SettingType { String, Number, Int, Bool };

struct SettingDefinition {
    std::string_view key;
    SettingType type = SettingType::String;
    // The default as it would be written in the file; empty when the reader supplies its own (a
    // secret built into the content, a folder found at run time).
    std::string_view defaultValue = "";
    double min = -std::numeric_limits<double>::infinity();  // Number and Int
    double max = std::numeric_limits<double>::infinity();
    // A value that must never appear on screen or in a log, whatever is wrong with it.
    bool secret = false;
    // For strings that must be one of a few words: "a|b|c".
    std::string_view choices = "";
    // A further test of a string: what the value should be ("a date as yyyy-mm-dd"), or nullptr
    // when it fits.
    const char* (*check)(std::string_view value) = nullptr;
};

// Every known setting, in no particular order.
std::span<const SettingDefinition> settingDefinitions();

// Nullptr for an unknown key.
const SettingDefinition* findSetting(std::string_view key);

// Why `text` (as written; `quoted` when it was a JSON string in the file, or came from the
// environment) does not fit the definition, as "expected ..."; nothing when it fits.
std::optional<std::string> settingProblem(const SettingDefinition& def, const std::string& text, bool quoted,
                                          bool fromFile);

}  // namespace engine
