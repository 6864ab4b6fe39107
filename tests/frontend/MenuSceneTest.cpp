// The menu through its buttons: the first launch, the level list with its locks and stars, the
// advert unlock, the warning, the parallax layers, the scene changes, the content sample and the
// offset calibration panel.
#include "MenuTestWorld.h"
#include "TestSettingsFile.h"
#include "engine/sim/PlatformSimulation.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/AssetArchive.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/ScrollView.h"
#include "engine/Settings.h"
#include "engine/Tween.h"
#include "engine/Screen.h"
#include "engine/TextLabel.h"
#include "frontend/TransitionScene.h"
#include "music/OffsetCalibration.h"
#include "run/GameManager.h"
#include "frontend/PracticePicker.h"
#include "frontend/RunChoice.h"

namespace {

using MenuScreen = MenuTestWorld;

// Looks the object up by name and hands back its button. Calling click() on it runs the handler
// within that call, with no pointer event and no frame in between, so a test can check the effect
// on its next line.
engine::ui::Button& buttonNamed(engine::World& world, const char* name) {
    engine::GameObject* go = world.find(name);
    EXPECT_NE(go, nullptr) << name;
    return *go->getComponent<engine::ui::Button>();
}

// Counts by sprite, comparing each star's picture with the card's own yellow one. A star that is
// drawn in another picture adds 0, so the result is the number of stars earned.
int yellowStars(LevelButton& b) {
    int n = 0;
    for (auto& s : b.stars) n += s->sprite == b.starYellow;
    return n;
}

TEST_F(MenuScreen, FirstLaunchGoesStraightToLevelOneWithoutAFade) {
    // Any level but 1 will do: the 1 expected below then has to be written by the menu and cannot
    // be left over from before.
    RunChoice::of(world).currentLevel = 5;
    world.loadScene("Menu");
    driver.runFrame();
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(RunChoice::of(world).currentLevel, 1);
    engine::ui::Image& overlay = *TransitionScene::Instance(world).overlay;
    // The fades in the tests below change the scene between frame 20 and frame 35, so 40 frames
    // would span a whole fade. The check comes before each frame, which covers the state right
    // after the load as well.
    for (int f = 0; f < 40; ++f) {
        EXPECT_EQ(overlay.color.a, 0) << "frame " << f;
        driver.runFrame();
    }
}

TEST_F(MenuScreen, FreshStoreUnlocksTheFirstFourAndShowsStarsOnlyOnUnlocked) {
    // Progress goes into the store before openMenu, because the cards take their state from it
    // when the menu is built.
    data.store().setInt(ProgressKeys::levelStars(2), 2);
    data.store().setInt(ProgressKeys::levelStars(6), 3);  // locked: never shown
    openMenu(10);
    // One card per song (the list's foot holds "My songs" besides).
    int cards = 0;
    // Adds 1 for a child that carries a LevelButton and 0 for one that does not, so the count
    // holds whatever else the container has.
    for (engine::Transform* child : MenuScene::of(world)->levelButtonContain->children()) cards += child->gameObject().getComponent<LevelButton>() != nullptr;
    ASSERT_EQ(cards, 10);
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        LevelButton& b = levelButton(level);
        EXPECT_EQ(b.level, level);
        EXPECT_EQ(b.songNameText->text, "Song " + std::to_string(level));
        EXPECT_EQ(b.authorNameText->text, "Band " + std::to_string(level));
        EXPECT_EQ(b.isUnlock, level <= 4);
        EXPECT_EQ(b.buttonPlay->image()->sprite, level <= 4 ? b.unlocked : b.rewardAdsSprite);
        EXPECT_EQ(b.lockBadge->activeSelf(), level > 4) << "a locked level wears its padlock";
        EXPECT_EQ(yellowStars(b), level == 2 ? 2 : 0);
        // Opening the menu writes the unlock keys of levels 1 to 4 to the store. A locked level
        // must have no key at all, since the key's presence is what the tests below take as
        // unlocked.
        EXPECT_EQ(data.store().hasKey(ProgressKeys::levelUnlock(level)), level <= 4);
    }
}

TEST_F(MenuScreen, OpeningFadesInAndPulsesTheEndlessButton) {
    MenuScene& menu = openMenu();
    // The opening fade has to be over by now: 0.6 seconds is 36 frames at 60 a second.
    driver.runSeconds(0.6f);
    EXPECT_NEAR(menu.overlay->color.a, 0, 1e-3f);
    // Both start outside the range the scale can reach, low above and high below, so the first
    // frame replaces them.
    float lo = 2, hi = 0;
    // Two seconds of frames, enough for the pulse to reach both ends of its range, 1.0 and 1.07,
    // within the tolerance.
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
    // LevelsButton loads Menu from Menu, so the scene's name is the same before and after. For
    // that case the play type is what shows that the press took effect.
    for (Case c : {Case{"EndlessButton", "Main", PlayType::endless}, Case{"LevelsButton", "Menu", PlayType::level},
                   Case{"HowToPlayButton", "Tutorial", PlayType::level}}) {
        SCOPED_TRACE(c.button);
        // None of the cases whose play type is checked expects tutorial, so a match below means
        // the click wrote it. It is set again on each pass because the previous case changed it.
        RunChoice::of(world).playType = PlayType::tutorial;
        openMenu();
        // Taken after openMenu, which loads a scene itself. The sum over the three counters
        // catches a load of any of these scenes during the fade.
        const int before = menuLoads + mainLoads + tutorialLoads;
        buttonNamed(world, c.button).click();
        driver.runFrames(20);
        EXPECT_EQ(menuLoads + mainLoads + tutorialLoads, before);  // still fading
        driver.runFrames(15);
        EXPECT_EQ(world.activeSceneName(), c.scene);
        // The tutorial case is left out: its type in the table only fills the field.
        if (std::string(c.button) != "HowToPlayButton") EXPECT_EQ(RunChoice::of(world).playType, c.type);
    }
}

TEST_F(MenuScreen, EachCardShowsItsLevelNumber) {
    openMenu();
    // One and two digits, and both unlocked levels (1, 4) and a locked one (10).
    for (int level : {1, 4, 10}) EXPECT_EQ(levelButton(level).levelNumberText->text, "LEVEL " + std::to_string(level));
}

TEST_F(MenuScreen, EachCardShowsTheLevelsBestsOnceItHasThem) {
    // Accuracy is stored in tenths of a percent and shown cut down to whole percents: 963 gives 96
    // and 999 gives 99.
    data.store().setInt(ProgressKeys::bestAccuracy(2), 963);
    data.store().setInt(ProgressKeys::bestCombo(2), 25);
    data.store().setInt(ProgressKeys::bestAccuracy(3), 999);  // whole percents down: not 100
    data.store().setInt(ProgressKeys::bestCombo(3), 40);
    data.store().setInt(ProgressKeys::bestAccuracy(4), 0);  // played, every release missed
    openMenu();
    // Level 1 has no stored best and shows an empty line, while level 4 has an accuracy of 0 and
    // shows it, so it is the key's presence that counts and not its value. Level 4 has no stored
    // combo, which reads as 0.
    const std::pair<int, const char*> cards[] = {
        {1, ""}, {2, "BEST 96% \u00b7 COMBO 25"}, {3, "BEST 99% \u00b7 COMBO 40"}, {4, "BEST 0% \u00b7 COMBO 0"}};
    for (auto [level, text] : cards) EXPECT_EQ(levelButton(level).bestText->text, text) << "level " << level;
}

TEST_F(MenuScreen, UnlockedLevelPlaysIt) {
    openMenu();
    levelButton(3).buttonPlay->click();
    // 35 frames take the run past the fade, after which the scene is loaded.
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(RunChoice::of(world).currentLevel, 3);
}

// Setting the level alone would not be enough: the play type outlives the run in RunChoice, so the
// card must also put it back to level.
TEST_F(MenuScreen, ALevelPressedAfterAnEndlessRunPlaysThatLevel) {
    RunChoice::of(world).playType = PlayType::endless;  // the last run was endless
    openMenu();
    levelButton(4).buttonPlay->click();
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(RunChoice::of(world).currentLevel, 4);
    EXPECT_EQ(RunChoice::of(world).playType, PlayType::level);
}

TEST_F(MenuScreen, AdvertThatDoesNotPayWarnsAndKeepsTheLevelLocked) {
    // Network B reports a skipped advert; network A would report nothing at all.
    setting("ads.sim.a.fill", "false");
    setting("ads.sim.b.fill", "true");
    setting("ads.sim.b.outcome", "skipped");
    MenuScene& menu = openMenu();
    // The wait comes before the press so that an advert is ready when the prompt is answered.
    driver.runSeconds(1.5f);  // the advert loads
    levelButton(7).buttonPlay->click();
    ASSERT_TRUE(menu.unlockPrompt->activeSelf());
    world.find("WatchAdvertButton")->getComponent<engine::ui::Button>()->click();
    // Waits for the warning and not for a fixed time, since the advert has to run and report
    // first. The limit is 600 frames, ten seconds.
    ASSERT_TRUE(framesUntil([&] { return menu.unlockWarning->color.a > 0.5f; }, 600));
    EXPECT_GT(menu.unlockWarning->transform().localPosition().y, 200);
    driver.runSeconds(2.0f);
    // The warning goes away by itself, and its scale is back at 1 when it has faded.
    EXPECT_NEAR(menu.unlockWarning->color.a, 0, 1e-3f);
    EXPECT_NEAR(menu.unlockWarning->transform().localScale().x, 1, 1e-3f);
    EXPECT_FALSE(levelButton(7).isUnlock);
    // The store is checked besides the card, because an unlock written there would open the level
    // at the next visit.
    EXPECT_FALSE(data.store().hasKey(ProgressKeys::levelUnlock(7)));
}

// A locked level asks "Watch an advert to unlock?" first: not now plays nothing and keeps it
// locked; watch plays the rewarded advert, which unlocks it.
TEST_F(MenuScreen, ALockedLevelAsksBeforeItsAdvertPlays) {
    MenuScene& menu = openMenu();
    driver.runSeconds(1.5f);  // the advert loads
    // The networks' show calls made so far.
    auto advertsShown = [&] {
        // The service may not be there, in which case the count is 0. The count is cumulative, so
        // the checks below compare totals for the whole test.
        auto* sim = world.findService<engine::sim::PlatformSimulation>();
        size_t n = 0;
        if (sim)
            for (const std::string& call : sim->calls()) n += call.find(".show") != std::string::npos;
        return n;
    };
    levelButton(6).buttonPlay->click();
    ASSERT_TRUE(menu.unlockPrompt->activeSelf());
    EXPECT_EQ(menu.unlockPromptSong->text, "Song 6");
    driver.runSeconds(1.0f);
    EXPECT_EQ(advertsShown(), 0u) << "no advert before the player says yes";
    world.find("NotNowButton")->getComponent<engine::ui::Button>()->click();
    driver.runSeconds(1.0f);
    EXPECT_FALSE(menu.unlockPrompt->activeSelf());
    EXPECT_EQ(advertsShown(), 0u);
    EXPECT_FALSE(levelButton(6).isUnlock);

    // Saying no leaves the level able to ask again, and this second press goes through the same
    // prompt.
    levelButton(6).buttonPlay->click();
    world.find("WatchAdvertButton")->getComponent<engine::ui::Button>()->click();
    EXPECT_FALSE(menu.unlockPrompt->activeSelf());
    ASSERT_TRUE(framesUntil([&] { return levelButton(6).isUnlock; }, 1200));
    // Exactly one show for the one yes: neither the refused prompt nor the unlock adds another.
    EXPECT_EQ(advertsShown(), 1u);
    EXPECT_TRUE(data.store().hasKey(ProgressKeys::levelUnlock(6)));
}

TEST_F(MenuScreen, ScrollingToTheBottomBringsEveryLayerButTheFirstToZero) {
    MenuScene& menu = openMenu(12);
    const float first = menu.backgrounds[0]->transform().localPosition().y;
    auto* scroll = world.find("LevelList")->getComponent<engine::ui::ScrollView>();
    // A normalized y of 0 is the bottom of the list and 1 is its top.
    scroll->setNormalizedPosition({0, 0});
    // The layers follow the list from frame to frame, so they need some frames to take their new
    // places.
    driver.runFrames(3);
    // Compared exactly, without a tolerance, because the first layer must not be moved at all.
    EXPECT_EQ(menu.backgrounds[0]->transform().localPosition().y, first);
    for (size_t i = 1; i < menu.backgrounds.size(); ++i) {
        // Without this a layer whose resting height is 0 would pass the next check without ever
        // moving.
        EXPECT_NE(menu.endValueBg[i], 0);
        EXPECT_NEAR(menu.backgrounds[i]->transform().localPosition().y, 0, 1e-3f) << i;
    }
    // Back at the top each layer returns to its own end value, so the movement depends on the
    // scroll position and does not add up over time.
    scroll->setNormalizedPosition({0, 1});
    driver.runFrames(3);
    for (size_t i = 1; i < menu.backgrounds.size(); ++i)
        EXPECT_NEAR(menu.backgrounds[i]->transform().localPosition().y, menu.endValueBg[i], 1e-3f) << i;
}

TEST_F(MenuScreen, ContentSampleLogsItsStringOrNothing) {
    MenuScene& menu = openMenu();
    const std::string text = "sample text \xc3\xa9";
    // The asset is a string with its length in front, here a single byte. The text has 14 bytes,
    // not 13 characters, as the accented letter takes two in UTF-8.
    std::string prefixed(1, static_cast<char>(text.size()));
    const std::string good = engine::AssetArchive::build({{"myBinaryAsText", prefixed + text}});
    // Each case is a file's bytes and the log line it should lead to. In short.bin the length byte
    // says 127 while three bytes follow, so the reader has to notice the gap instead of reading
    // past the end.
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
        // Lines of the case before would otherwise count for this one.
        log.clear();
        const std::string path = data.file(c.file);
        // Empty bytes stand for a file that does not exist: it is not written, and the load gets a
        // path to nothing.
        if (!c.bytes.empty()) engine::files::writeWhole(path, c.bytes);
        menu.Load(path);
        // The result is looked for in the log only after a few frames, as the load may finish in a
        // later frame than the call.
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


TEST_F(MenuScreen, CalibrateButtonTakesTapsOnTheClicksAndStoresTheOffset) {
    // Made before the menu opens and kept to the end of the test, so the offset is stored in this
    // file and can be read back from it.
    TestSettingsFile settingsFile;
    openMenu();
    EXPECT_EQ(world.find("CalibrationPanel"), nullptr);  // hidden until the button
    buttonNamed(world, "SettingsButton").click();
    buttonNamed(world, "CalibrateButton").click();
    auto* panel = world.find("CalibrationPanel");
    ASSERT_NE(panel, nullptr);
    auto& calibration = *panel->getComponent<OffsetCalibration>();
    auto text = [&](const char* name) { return world.find(name)->getComponent<engine::ui::TextLabel>()->text; };
    // The label names the tap to come, not the taps taken: it starts at 1 and reads 6 after five
    // taps.
    EXPECT_EQ(text("Progress"), "tap 1 / 16");
    EXPECT_TRUE(calibration.clicks->isPlaying());

    // Frames late (negative: early) per tap at 60 frames a second, the clicks every 30 frames from
    // the click of the button; the first four are the player finding the beat.
    const int late[] = {-9, 8, 12, -6, 2, 3, 2, 3, 2, 3, 3, 2, 3, 3, 2, -1};
    const uint64_t opened = driver.framesRun();
    // A point near the left edge at half height. Taps count there, so the player need not hit a
    // particular control.
    const engine::Vector2 backdrop{engine::Screen::width() * 0.05f, engine::Screen::height() * 0.5f};
    for (int k = 0; k < 16; ++k) {
        // The first tap falls at opened + 30 - 9 - 1 = 20 frames after the opening, the last at
        // 480 - 1 - 1 = 478. The closest two, the third and fourth, are 12 frames apart (101 and
        // 113), so a release one frame after its press never runs into the next press.
        uint64_t at = opened + static_cast<uint64_t>(30 * (k + 1) + late[k] - 1);
        driver.pointer().pressAt(at, backdrop);
        driver.pointer().releaseAt(at + 1);
    }
    // 160 frames lie between the fifth tap at 151 and the sixth at 182, so exactly five are in.
    driver.runFrames(30 * 5 + 10);
    EXPECT_EQ(calibration.tapsTaken(), 5);
    EXPECT_EQ(text("Progress"), "tap 6 / 16");
    EXPECT_EQ(text("Result"), "");
    ASSERT_TRUE(driver.runUntil([&] { return calibration.result().has_value(); }, 600));

    // Kept: 2,3,2,3,2,3,3,2,3,3,2,-1 frames: the median between 2 and 3 frames (41.7 ms).
    EXPECT_NEAR(calibration.result()->offsetMs, 2.5 * 1000 / 60, 0.01);
    // One frame. The full range of the kept taps is four frames, from -1 to 3, so the single early
    // tap does not widen the spread.
    EXPECT_NEAR(calibration.result()->spreadMs, 1000.0 / 60, 0.01);
    EXPECT_EQ(text("Progress"), "tap 16 / 16");
    EXPECT_EQ(text("Result"), "offset 41.7 ms, spread 16.7 ms");
    EXPECT_FALSE(calibration.clicks->isPlaying());
    auto stored = nlohmann::json::parse(settingsFile.text());
    // The file holds the offset rounded to a tenth of a millisecond, as the label shows it, and
    // not the 41.666 of the result.
    EXPECT_DOUBLE_EQ(stored["audio"]["offsetMs"].get<double>(), 41.7);
    // Storing the offset must leave the file's other settings in place.
    EXPECT_EQ(stored["window"]["width"], 600);
    EXPECT_EQ(engine::Settings::get().filePath(), settingsFile.file().string());

    buttonNamed(world, "CalibrationCloseButton").click();
    driver.runFrame();
    // Closing hides the panel and does not destroy it, so the pointer found earlier can still be
    // asked.
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(world.activeSceneName(), "Menu");
}

namespace {

TEST_F(MenuScreen, APracticeButtonOpensThePickerAndGoStartsAPracticeRunOfTheChoice) {
    openMenu();
    // A locked level has nothing to practise yet.
    EXPECT_FALSE(levelButton(7).buttonPractice->gameObject().activeInHierarchy());
    ASSERT_TRUE(levelButton(3).buttonPractice->gameObject().activeInHierarchy());
    levelButton(3).buttonPractice->click();
    PracticePicker* picker = PracticePicker::of(world);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isOpen());
    EXPECT_EQ(picker->title->text, "PRACTICE LEVEL 3");
    buttonNamed(world, "PracticeClose").click();
    EXPECT_FALSE(picker->isOpen());
    // Long enough for a fade and a load, had closing the picker started a run.
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 0);
    EXPECT_FALSE(RunChoice::of(world).practice);

    // The picker opens again after being closed, and its choices reach RunChoice when the run is
    // started with PracticeGo.
    levelButton(3).buttonPractice->click();
    buttonNamed(world, "PracticeFlag2").click();
    buttonNamed(world, "PracticeSpeed50").click();
    buttonNamed(world, "PracticeGo").click();
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
    const RunChoice& choice = RunChoice::of(world);
    EXPECT_EQ(choice.currentLevel, 3);
    EXPECT_TRUE(choice.practice);
    // An exact comparison works because 0.5 has an exact binary form.
    EXPECT_EQ(choice.practiceSpeed, 0.5f);
    EXPECT_EQ(choice.practiceFromFlag, 2);
}

TEST_F(MenuScreen, TheMouseWheelScrollsTheLevelListItIsOverAndNothingBehindAPanel) {
    openMenu(12);
    // A panel that offers LaterButton may lie over the list at the opening, and the wheel does
    // nothing to a list behind a panel.
    if (engine::GameObject* later = world.find("LaterButton")) later->getComponent<engine::ui::Button>()->click();
    driver.runFrame();
    auto& list = *world.find("LevelList")->getComponent<engine::ui::ScrollView>();
    const engine::Vector2 over = list.viewportRect()->screenRect().center();
    const engine::Vector2 title = world.find("Title")->getComponent<engine::RectTransform>()->screenRect().center();
    // Turns the wheel at a point and runs one frame, since the list reads the wheel in the frame.
    // Negative lines scroll down, which lowers the normalized position it returns.
    auto turn = [&](engine::Vector2 at, float lines) {
        world.input().wheel(at, lines);
        driver.runFrame();
        return list.normalizedPosition().y;
    };
    ASSERT_FLOAT_EQ(list.normalizedPosition().y, 1) << "the list opens at its top";
    const float oneDown = turn(over, -1);
    EXPECT_LT(oneDown, 1);
    // One notch must not reach the bottom, otherwise the title check that follows could not tell a
    // second notch from none.
    EXPECT_GT(oneDown, 0);
    EXPECT_FLOAT_EQ(turn(title, -1), oneDown) << "the wheel over the title moved the list";
    // Down notch by notch past the list's foot ("My songs" under the levels): held there.
    for (int i = 0; i < 40; ++i) turn(over, -1);
    EXPECT_FLOAT_EQ(list.normalizedPosition().y, 0) << "held at the bottom";
    // Forty notches are more than the list is long. If the extra ones were stored up instead of
    // dropped at the end, this single notch up would not move it.
    EXPECT_GT(turn(over, 1), 0) << "one notch up from the bottom";
    for (int i = 0; i < 40; ++i) turn(over, 1);
    EXPECT_FLOAT_EQ(list.normalizedPosition().y, 1) << "held at the top";
    // The list is at its top here, so a notch down that got through the panel would show as a
    // value below 1.
    buttonNamed(world, "SettingsButton").click();
    driver.runFrame();
    EXPECT_FLOAT_EQ(turn(over, -1), 1) << "the list scrolled behind the settings panel";
}

}  // namespace
