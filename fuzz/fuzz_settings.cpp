// The settings file, as a player or anyone with access to their folder may write it: any text
// must load or be refused with a SettingsError, and every declared key must then read as its
// type or be refused the same way.
// Inputs up to the file size the settings take: a fault of deep nesting needs a long text, and
// libFuzzer's default limit (4 KiB) never builds one.
// libFuzzer flags: -max_len=1048576
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/SettingDefinition.h"
#include "engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::log::setStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    engine::Settings settings;
    try {
        settings.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
        settings.check();
    } catch (const engine::SettingsError&) {
    }
    for (const engine::SettingDefinition& d : engine::settingDefinitions()) {
        try {
            switch (d.type) {
                case engine::SettingType::String: (void)settings.getString(d.key, ""); break;
                case engine::SettingType::Number: (void)settings.getNumber(d.key, 0); break;
                case engine::SettingType::Int: (void)settings.getInt(d.key, 0); break;
                case engine::SettingType::Bool: (void)settings.getBool(d.key, false); break;
            }
        } catch (const engine::SettingsError&) {
        }
    }
    return 0;
}
