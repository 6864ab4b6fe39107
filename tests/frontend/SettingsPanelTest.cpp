// The settings panel over the menu: each row changes its setting at once, shows the new value,
// writes it to the settings file (a fresh read of the file has it) and takes effect where the
// game reads it; numbers stay in their range; the sound switch is the music player's.
#include "MenuTestWorld.h"
#include "TestSettingsFile.h"

#include <nlohmann/json.hpp>

#include "common/TagsAndKeys.h"
#include "engine/AudioListener.h"
#include "engine/Canvas.h"
#include "engine/TextLabel.h"
#include "engine/headless/HeadlessAudio.h"
#include "frontend/SettingsPanel.h"
#include "music/SoundManager.h"

namespace {

class SettingsPanelTest : public MenuTestWorld {
protected:
    void press(const std::string& name) {
        engine::GameObject* go = world.find(name);
        ASSERT_NE(go, nullptr) << name;
        go->getComponent<engine::ui::Button>()->click();
        driver.runFrame();
    }
    SettingsPanel& open() {
        openMenu();
        press("SettingsButton");
        SettingsPanel* panel = world.findObjectOfType<SettingsPanel>();
        EXPECT_NE(panel, nullptr) << "the panel did not open";
        return *panel;
    }
    std::string shown(SettingsPanel& panel, const std::string& key) {
        const SettingsPanel::Row* r = panel.row(key);
        return r && r->value ? r->value->text : "(no row " + key + ")";
    }
    TestSettingsFile file;
};

TEST_F(SettingsPanelTest, EachRowChangesItsSettingShowsItAndWritesItToTheFile) {
    struct Case {
        const char* press;
        const char* key;
        nlohmann::json stored;
        const char* shown;
    };
    const Case cases[] = {
        {"MusicDown", "audio.musicVolume", 0.9, "90%"},
        {"EffectsDown", "audio.effectsVolume", 0.9, "90%"},
        {"OffsetUp", "audio.offsetMs", 5, "+5 ms"},
        {"TimingMarksFlip", "hud.timingMarks", false, "OFF"},
        {"CoinSoundFlip", "audio.coinSound", false, "OFF"},
        {"AssistFlip", "play.assist", true, "ON"},
        {"ReducedMotionFlip", "ui.reducedMotion", true, "ON"},
        {"TextSizeUp", "ui.textScale", 1.1, "110%"},
    };
    SettingsPanel& panel = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        press(c.press);
        EXPECT_EQ(shown(panel, c.key), c.shown);
    }
    // The file holds every value, nested along the keys, and a fresh read of it gives them back.
    const nlohmann::json stored = nlohmann::json::parse(file.text());
    EXPECT_EQ(stored["window"]["width"], 600) << "the file's other values are kept";
    engine::Settings reread;
    reread.load(file.file().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string key = c.key;
        const nlohmann::json& at = stored[key.substr(0, key.find('.'))][key.substr(key.find('.') + 1)];
        if (c.stored.is_boolean()) {
            EXPECT_EQ(at, c.stored);
            EXPECT_EQ(reread.getBool(key), c.stored.get<bool>());
        } else {
            EXPECT_NEAR(at.get<double>(), c.stored.get<double>(), 1e-9);
            EXPECT_NEAR(reread.getNumber(key), c.stored.get<double>(), 1e-9);
        }
    }

    // Where the game hears and draws them: the groups' volumes reach the sources' voices (the
    // menu music at its own 0.6 under the music volume), the canvases draw text larger.
    EXPECT_FLOAT_EQ(world.listener().groupVolume(engine::AudioGroup::Music), 0.9f);
    EXPECT_FLOAT_EQ(world.listener().groupVolume(engine::AudioGroup::Effects), 0.9f);
    SoundManager* player = SoundManager::of(world);
    ASSERT_NE(player, nullptr);
    auto* bgVoice = dynamic_cast<engine::headless::HeadlessVoice*>(player->musicBg->voice());
    auto* clickVoice = dynamic_cast<engine::headless::HeadlessVoice*>(player->_buttonClick->voice());
    ASSERT_NE(bgVoice, nullptr);
    ASSERT_NE(clickVoice, nullptr);
    EXPECT_NEAR(bgVoice->gain(), 0.6f * 0.9f, 1e-6);
    EXPECT_NEAR(clickVoice->gain(), 0.9f, 1e-6);
    for (engine::Canvas* c : world.findObjectsOfType<engine::Canvas>(true)) EXPECT_FLOAT_EQ(c->textScale, 1.1f);
}

TEST_F(SettingsPanelTest, NumbersStayInTheirRangeAndOnTheirSteps) {
    SettingsPanel& panel = open();
    for (int i = 0; i < 12; ++i) press("MusicDown");
    EXPECT_EQ(shown(panel, "audio.musicVolume"), "0%");
    EXPECT_EQ(world.settings().getNumber("audio.musicVolume"), 0);
    press("MusicUp");
    EXPECT_EQ(shown(panel, "audio.musicVolume"), "10%");
    for (int i = 0; i < 8; ++i) press("TextSizeUp");
    EXPECT_EQ(shown(panel, "ui.textScale"), "150%");
    EXPECT_DOUBLE_EQ(world.settings().getNumber("ui.textScale"), 1.5);
    press("TextSizeDown");
    EXPECT_DOUBLE_EQ(world.settings().getNumber("ui.textScale"), 1.4);
    for (int i = 0; i < 3; ++i) press("OffsetDown");
    EXPECT_EQ(shown(panel, "audio.offsetMs"), "-15 ms");
}

TEST_F(SettingsPanelTest, TheSoundSwitchMutesAndIsRememberedInTheStore) {
    SettingsPanel& panel = open();
    EXPECT_EQ(shown(panel, SettingsPanel::kSoundKey), "ON");
    press("SoundFlip");
    EXPECT_EQ(shown(panel, SettingsPanel::kSoundKey), "OFF");
    EXPECT_EQ(world.listener().volume(), 0);
    EXPECT_EQ(data.store().getInt(TagsAndKeys::MUTED_GAME), 1);
    press("SoundFlip");
    EXPECT_EQ(world.listener().volume(), 1);
    EXPECT_EQ(data.store().getInt(TagsAndKeys::MUTED_GAME), 0);
}

TEST_F(SettingsPanelTest, AnOverrideDoesNotHideTheChoiceAndCloseHidesThePanel) {
    // A value given on the command line (an override) would win over the file's new value.
    setting("hud.timingMarks", "true");
    SettingsPanel& panel = open();
    press("TimingMarksFlip");
    EXPECT_FALSE(world.settings().getBool("hud.timingMarks"));
    EXPECT_EQ(nlohmann::json::parse(file.text())["hud"]["timingMarks"], false);
    press("SettingsCloseButton");
    EXPECT_FALSE(panel.gameObject().activeInHierarchy());
    EXPECT_EQ(world.activeSceneName(), "Menu");
}

}  // namespace
