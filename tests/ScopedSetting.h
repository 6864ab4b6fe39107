// A setting a test changes for its scope: set (or removed) when made, and put back as it was (the
// override it had, or none) when the scope ends, also when a failed assertion ends the test early.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Settings.h"

class ScopedSetting {
public:
    // Sets `key` to `value`; without a value, takes the key's override away for the scope.
    ScopedSetting(std::string key, std::optional<std::string> value,
                  engine::Settings& settings = engine::Settings::get())
        : settings_(settings), key_(std::move(key)), before_(settings.overrideOf(key_)) {
        apply(value);
    }
    ~ScopedSetting() { apply(before_); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

    // Changes the value again within the scope; the end still puts back the one from before.
    void set(std::optional<std::string> value) { apply(value); }

private:
    void apply(const std::optional<std::string>& value) {
        if (value)
            settings_.set(key_, *value);
        else
            settings_.unset(key_);
    }
    engine::Settings& settings_;
    std::string key_;
    std::optional<std::string> before_;
};

// Settings a fixture changes over a test, each put back when it ends (the latest change first, so
// a key changed twice ends as it was before the first).
class ScopedSettings {
public:
    ScopedSettings() = default;
    ~ScopedSettings() {
        while (!held_.empty()) held_.pop_back();
    }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    void set(std::string key, std::optional<std::string> value) {
        held_.push_back(std::make_unique<ScopedSetting>(std::move(key), std::move(value)));
    }

private:
    std::vector<std::unique_ptr<ScopedSetting>> held_;
};
