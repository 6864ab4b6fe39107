// The menu through its buttons: the first launch, the level list with its locks and stars, the
// advert unlock, the warning, the parallax layers, the scene changes and the content sample.
#include "MenuTestWorld.h"

#include "engine/AssetArchive.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/ScrollView.h"
#include "engine/Settings.h"
#include "engine/Tween.h"
#include "frontend/TransitionScene.h"
#include "run/GameManager.h"
#include "run/UserData.h"

namespace {

using MenuScreen = MenuTestWorld;

engine::ui::Button& buttonNamed(engine::World& world, const char* name) {
    engine::GameObject* go = world.find(name);
    EXPECT_NE(go, nullptr) << name;
    return *go->getComponent<engine::ui::Button>();
}

int yellowStars(LevelButton& b) {
    int n = 0;
    for (auto& s : b.stars) n += s->sprite == b.starYellow;
    return n;
}

TEST_F(MenuScreen, FirstLaunchGoesStraightToLevelOneWithoutAFade) {
    UserData::CurrentLevel = 5;
    world.loadScene("Menu");
    driver.runFrame();
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(UserData::CurrentLevel, 1);
    engine::ui::Image& overlay = *TransitionScene::Instance().overlay;
    for (int f = 0; f < 40; ++f) {
        EXPECT_EQ(overlay.color.a, 0) << "frame " << f;
        driver.runFrame();
    }
}

TEST_F(MenuScreen, FreshStoreUnlocksTheFirstFourAndShowsStarsOnlyOnUnlocked) {
    data.store().setInt(ProgressKeys::levelStars(2), 2);
    data.store().setInt(ProgressKeys::levelStars(6), 3);  // locked: never shown
    openMenu(10);
    ASSERT_EQ(MenuScene::instance->levelButtonContain->childCount(), 10);
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        LevelButton& b = levelButton(level);
        EXPECT_EQ(b.level, level);
        EXPECT_EQ(b.songNameText->text, "Song " + std::to_string(level));
        EXPECT_EQ(b.autherNameText->text, "Band " + std::to_string(level));
        EXPECT_EQ(b.isUnlock, level <= 4);
        EXPECT_EQ(b.buttonPlay->image()->sprite, level <= 4 ? b.unlocked : b.rewardAdsSprite);
        EXPECT_EQ(yellowStars(b), level == 2 ? 2 : 0);
        EXPECT_EQ(data.store().hasKey(ProgressKeys::levelUnlock(level)), level <= 4);
    }
}

TEST_F(MenuScreen, OpeningFadesInAndPulsesTheEndlessButton) {
    MenuScene& menu = openMenu();
    driver.runSeconds(0.6f);
    EXPECT_NEAR(menu.overlay->color.a, 0, 1e-3f);
    float lo = 2, hi = 0;
    for (int f = 0; f < 120; ++f) {
        driver.runFrame();
        const float s = menu.endlessBtn->transform().localScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 1.0f, 0.01f);
    EXPECT_NEAR(hi, 1.07f, 0.01f);
}

TEST_F(MenuScreen, ButtonsChangeScenesThroughTheFade) {
    struct Case {
        const char* button;
        const char* scene;
        PlayType type;
    };
    for (Case c : {Case{"EndlessButton", "Main", PlayType::endless}, Case{"LevelsButton", "Menu", PlayType::level},
                   Case{"HowToPlayButton", "Tutorial", PlayType::level}}) {
        SCOPED_TRACE(c.button);
        GameManager::playType = PlayType::tutorial;
        openMenu();
        const int before = menuLoads + mainLoads + tutorialLoads;
        buttonNamed(world, c.button).click();
        driver.runFrames(20);
        EXPECT_EQ(menuLoads + mainLoads + tutorialLoads, before);  // still fading
        driver.runFrames(15);
        EXPECT_EQ(world.activeSceneName(), c.scene);
        if (std::string(c.button) != "HowToPlayButton") EXPECT_EQ(GameManager::playType, c.type);
    }
}

TEST_F(MenuScreen, UnlockedLevelPlaysIt) {
    openMenu();
    levelButton(3).buttonPlay->click();
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(UserData::CurrentLevel, 3);
}

TEST_F(MenuScreen, AdvertThatDoesNotPayWarnsAndKeepsTheLevelLocked) {
    // Network B reports a skipped advert; network A would report nothing at all.
    setting("ads.sim.a.fill", "false");
    setting("ads.sim.b.fill", "true");
    setting("ads.sim.b.outcome", "skipped");
    MenuScene& menu = openMenu();
    driver.runSeconds(1.5f);  // the advert loads
    levelButton(7).buttonPlay->click();
    ASSERT_TRUE(framesUntil([&] { return menu.unlockWarning->color.a > 0.5f; }, 600));
    EXPECT_GT(menu.unlockWarning->transform().localPosition().y, 200);
    driver.runSeconds(2.0f);
    EXPECT_NEAR(menu.unlockWarning->color.a, 0, 1e-3f);
    EXPECT_NEAR(menu.unlockWarning->transform().localScale().x, 1, 1e-3f);
    EXPECT_FALSE(levelButton(7).isUnlock);
    EXPECT_FALSE(data.store().hasKey(ProgressKeys::levelUnlock(7)));
}

TEST_F(MenuScreen, ScrollingToTheBottomBringsEveryLayerButTheFirstToZero) {
    MenuScene& menu = openMenu(12);
    const float first = menu.backgrounds[0]->transform().localPosition().y;
    auto* scroll = world.find("LevelList")->getComponent<engine::ui::ScrollView>();
    scroll->setNormalizedPosition({0, 0});
    driver.runFrames(3);
    EXPECT_EQ(menu.backgrounds[0]->transform().localPosition().y, first);
    for (size_t i = 1; i < menu.backgrounds.size(); ++i) {
        EXPECT_NE(menu.endValueBg[i], 0);
        EXPECT_NEAR(menu.backgrounds[i]->transform().localPosition().y, 0, 1e-3f) << i;
    }
    scroll->setNormalizedPosition({0, 1});
    driver.runFrames(3);
    for (size_t i = 1; i < menu.backgrounds.size(); ++i)
        EXPECT_NEAR(menu.backgrounds[i]->transform().localPosition().y, menu.endValueBg[i], 1e-3f) << i;
}

TEST_F(MenuScreen, ContentSampleLogsItsStringOrNothing) {
    MenuScene& menu = openMenu();
    const std::string text = "sample text \xc3\xa9";
    std::string prefixed(1, static_cast<char>(text.size()));
    const std::string good = engine::AssetArchive::build({{"myBinaryAsText", prefixed + text}});
    struct Case {
        const char* file;
        std::string bytes;
        const char* expectInfo;   // a line logged as information, or nullptr
        const char* expectError;  // part of an error line, or nullptr
    } cases[] = {
        {"good.bin", good, "sample text \xc3\xa9", nullptr},
        {"wrong.bin", "not an archive at all", nullptr, "no BSAA magic"},
        {"short.bin", engine::AssetArchive::build({{"myBinaryAsText", std::string(1, '\x7f') + "abc"}}), nullptr,
         "claims 127 bytes"},
        {"missing.bin", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        const std::string path = data.file(c.file);
        if (!c.bytes.empty()) engine::files::writeWhole(path, c.bytes);
        menu.Load(path);
        driver.runFrames(5);
        bool info = false, error = false;
        for (auto& line : log.lines()) {
            if (c.expectInfo && line.level == engine::LogLevel::Info && line.text == c.expectInfo) info = true;
            if (line.level == engine::LogLevel::Error) error = c.expectError && line.text.find(c.expectError) != std::string::npos;
        }
        EXPECT_EQ(info, c.expectInfo != nullptr);
        EXPECT_EQ(error, c.expectError != nullptr);
    }
    // The sample shipped with the game.
    log.clear();
    menu.LoadFile();
    driver.runFrames(5);
    EXPECT_TRUE(log.contains("beatsling content sample: this archive holds one text asset"));
}

}  // namespace
