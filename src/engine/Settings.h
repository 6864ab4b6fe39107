// Settings: one optional JSON file ($XDG_CONFIG_HOME/beatsling/settings.json, or the file named by
// BEATSLING_SETTINGS) plus BEATSLING_* environment overrides. A key "content.passPhrase" is read
// from {"content": {"passPhrase": ...}} (or a flat "content.passPhrase" member) and overridden by
// BEATSLING_CONTENT_PASSPHRASE. Every caller passes its own default, so a missing file is no error.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A malformed settings file or value; the message names the file, the line and the key.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Settings {
public:
    // The process-wide settings, loaded on first use from the default places.
    static Settings& get();

    // Reloads from the given file (empty: the default places) and the environment.
    void load(const std::string& file = "");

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

    const std::string& filePath() const { return filePath_; }

    // BEATSLING_ + key upper-cased with '.' turned into '_'.
    static std::string envName(std::string_view key);

private:
    struct Value {
        std::string text;  // as written (JSON scalar rendered to text)
        bool isString = false;
        int line = 0;
    };
    std::optional<Value> lookup(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, const Value& v, std::string_view want) const;

    std::string filePath_;
    std::map<std::string, Value, std::less<>> fileValues_;
    std::map<std::string, std::string, std::less<>> overrides_;
    bool loaded_ = false;
};

}  // namespace engine
