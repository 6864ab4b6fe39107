// Settings: one optional JSON file ($XDG_CONFIG_HOME/beatsling/settings.json, or the file named by
// BEATSLING_SETTINGS) plus BEATSLING_* environment overrides. A key "content.passPhrase" is read
// from {"content": {"passPhrase": ...}} (or a flat "content.passPhrase" member) and overridden by
// BEATSLING_CONTENT_PASSPHRASE. The default file is optional; a file named by BEATSLING_SETTINGS
// must exist. Every known key is declared in SettingDefinitions.cpp, and check() holds every
// value given against it once at start-up.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/SettingDefinition.h"

namespace engine {

// A malformed settings file or value; the message names the file, the line and the key.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Settings {
public:
    // The program's settings (ProgramServices.h): the installed ones, else the process's default
    // ones, loaded on first use from the default places. Game code reads its world's instead.
    static Settings& get();

    // Reloads from the given file (empty: the default places) and the environment.
    void load(const std::string& file = "");
    // The same from a text already read; `name` stands for the file in messages.
    void loadText(const std::string& text, const std::string& name);

    // Checks every value of the file and every BEATSLING_* variable against the known settings:
    // throws SettingsError at the first bad one; warns once about each unknown key, naming the
    // nearest known one.
    void check() const;

    // A declared key's value, or its declared default (std::logic_error for an undeclared key or
    // one declared without a default).
    std::string getString(std::string_view key) const;
    double getNumber(std::string_view key) const;
    int64_t getInt(std::string_view key) const;
    bool getBool(std::string_view key) const;

    // The value, or `fallback` when it is not given anywhere. A declared key's value is held to
    // its declaration.
    std::string getString(std::string_view key, std::string_view fallback) const;
    double getNumber(std::string_view key, double fallback) const;
    int64_t getInt(std::string_view key, int64_t fallback) const;
    bool getBool(std::string_view key, bool fallback) const;

    // True when the key has a value anywhere (override, environment or file).
    bool has(std::string_view key) const;

    // Overrides a value in memory (tests, command-line options); wins over file and environment.
    void set(std::string_view key, std::string value);
    void unset(std::string_view key);
    void clearOverrides();
    // The in-memory override of a key, if set.
    std::optional<std::string> overrideOf(std::string_view key) const;

    const std::string& filePath() const { return filePath_; }

    // Stores a number under `key` in the settings file (made if absent; nested as {"audio":
    // {"offsetMs": v}} unless the file already holds the flat key), written whole or not at all,
    // and takes it as the file's value from now on. Throws SettingsError when there is no place
    // for the file or the file there is malformed (it is left as it is).
    void storeNumber(std::string_view key, double value);
    // The same for a true / false setting.
    void storeBool(std::string_view key, bool value);

    // BEATSLING_ + key upper-cased with '.' turned into '_'.
    static std::string envName(std::string_view key);

    // A settings file larger than this is refused (it is a handful of keys).
    static constexpr size_t kMaxFileBytes = 1u << 20;
    // Objects and arrays nested deeper than this are refused (the settings use three or four).
    static constexpr int kMaxNesting = 16;

private:
    struct Value {
        std::string text;  // as written (JSON scalar rendered to text)
        bool isString = false;
        int line = 0;
    };
    std::optional<Value> lookup(std::string_view key) const;
    // The value of a key read as `type`, held to its declaration when it has one.
    std::optional<Value> checked(std::string_view key, SettingType type) const;
    [[noreturn]] void fail(std::string_view key, const Value& v, std::string_view want) const;
    const SettingDefinition& declared(std::string_view key) const;
    // Writes one JSON scalar (as text) under `key` into the file, as storeNumber says.
    void store(std::string_view key, const std::string& jsonValue);

    std::string filePath_;
    std::map<std::string, Value, std::less<>> fileValues_;
    std::map<std::string, std::string, std::less<>> overrides_;
    bool loaded_ = false;
};

}  // namespace engine
