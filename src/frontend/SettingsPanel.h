// The settings panel, over the menu or the paused run: one row per setting the player may change
// (sound on/off, music and effects volume, audio offset, timing marks, coin sound, assist, reduced
// motion, text size). A press changes the setting at once and writes it to the settings file
// through the settings' store, so the next start keeps it; the sound switch is the music player's
// own (remembered in the preference store). `changed` tells the scene which key moved, for what
// only the scene can reach (the car's coin chime, the HUD's timing marks).
#pragma once
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"

namespace engine {
class Settings;
}

class SettingsPanel : public engine::Behaviour {
public:
    // What a row holds and how its value reads.
    enum class Kind {
        Sound,      // the mute switch: ON / OFF
        Switch,     // a true / false setting: ON / OFF
        Volume,     // 0..1 in tenths: "70%"
        OffsetMs,   // -500..500 in steps of 5 ms: "+15 ms"
        TextScale,  // 1..1.5 in tenths: "120%"
    };
    struct Row {
        Kind kind = Kind::Switch;
        std::string key;  // the setting (unused for Sound)
        engine::Ref<engine::ui::TextLabel> value;
    };

    engine::Ref<engine::GameObject> panel;  // shown while open
    std::vector<Row> rows;
    engine::Action<std::string> changed;

    void Open();
    void Close();
    // Sound and switches: flips the row's value.
    void Flip(const std::string& key);
    // Numbers: one step up (+1) or down (-1), held to the row's range.
    void Step(const std::string& key, int direction);

    // The row of a key (Sound's key is kSoundKey); nullptr when the panel has none.
    const Row* row(const std::string& key) const;
    static constexpr const char* kSoundKey = "sound";

    // A row's value as the panel shows it.
    static std::string ValueText(Kind kind, double value);

    void onUpdate() override;

private:
    void refresh();
    // Writes through the settings' store; what cannot be written is still used for this session.
    void write(const std::string& key, const std::string& jsonValue);
    void apply(const Row& r, double value);
};
