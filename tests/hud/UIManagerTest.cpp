// The HUD: what it shows per mode, the side buttons' slides, the start of the car, the star
// flight into the bar, the checkpoint pop-up and the result panel's percentage.
#include <gtest/gtest.h>

#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "run/GameManagerTestScene.h"

namespace {

using UIManagerTest = RunScene;

// The object must have a RectTransform, since the result of getComponent is dereferenced
// unchecked.
float anchoredX(engine::GameObject& o) { return o.getComponent<engine::RectTransform>()->anchoredPosition().x; }

TEST_F(UIManagerTest, HighScoreOutsideLevelMode) {
    struct Case {
        const char* name;
        PlayType mode;
        bool stored;
        bool barShown;
        bool scoreShown;
        const char* label;
    };
    // An endless run keeps the bar for its stars, with the score under it.
    const Case cases[] = {
        {"level keeps the scene's label", PlayType::level, true, true, false, "scene text"},
        {"endless shows the stored score", PlayType::endless, true, true, true, "77"},
        {"tutorial too, without the bar", PlayType::tutorial, true, false, true, "77"},
        {"never stored reads 0", PlayType::endless, false, true, true, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDataFolder fresh;  // its own store
        if (c.stored) fresh.store().setInt("highScore", 77);
        open(c.mode);
        EXPECT_EQ(bar()->gameObject().activeSelf(), c.barShown);
        EXPECT_EQ(hud()->highScore->gameObject().activeSelf(), c.scoreShown);
        EXPECT_EQ(hud()->highScore->text, c.label);
    }
}

TEST_F(UIManagerTest, TextsTheRunControllerWrites) {
    open();
    const auto coins = hud()->cointText->text;
    // In level mode the points go to neither label: the coin text and the scene's high score text
    // both stay as they were.
    hud()->SetPointText(12);
    EXPECT_EQ(hud()->cointText->text, coins);
    EXPECT_EQ(hud()->highScore->text, "scene text");
    hud()->SetPercentFinish(100);
    EXPECT_EQ(panel()->pointText->text, "100%");
    hud()->SetPercentFinish(0);
    EXPECT_EQ(panel()->pointText->text, "0%");
    EXPECT_TRUE(log.contains("percent 0"));
    hud()->SetCoinText(250);
    EXPECT_EQ(hud()->cointText->text, "250");
}

TEST_F(UIManagerTest, SideButtonsSlideInThenOutWhenTheCarStarts) {
    open();
    auto& shop = hud()->b_openShop->gameObject();
    auto& setting = *hud()->b_setting;
    // The two waits bracket the end of the slide: input is still blocked at 0.7 s and free by 0.8
    // s.
    seconds(0.7f);
    EXPECT_TRUE(hud()->screenBlock->activeSelf());
    seconds(0.1f);
    EXPECT_FALSE(hud()->screenBlock->activeSelf());
    EXPECT_NEAR(anchoredX(setting), kSideButtonX + 230, 0.01f);  // 10 further than the others
    EXPECT_NEAR(anchoredX(shop), kSideButtonX + 220, 0.01f);
    EXPECT_NEAR(anchoredX(hud()->b_noAd->gameObject()), kSideButtonX + 220, 0.01f);

    startCar();
    EXPECT_EQ(eventCount("game_start"), 1u);
    EXPECT_FALSE(hud()->opacityScreen->activeSelf());
    // opacityScreen goes inactive at once, but its parent is followed separately because it stays
    // active longer. It hangs beside the HUD, not under it, and is still active 0.8 s after the
    // start and gone by 4.1 s.
    auto* dim = hud()->opacityScreen->transform().parent();
    EXPECT_EQ(dim->parent(), hud()->transform().parent());
    seconds(0.2f);
    auto* prompt = hud()->tapStart_go->getComponentInChildren<engine::ui::TextLabel>();
    EXPECT_NEAR(prompt->color.a, 0.6f, 0.02f);
    EXPECT_NEAR(anchoredX(setting), kSideButtonX + 230, 0.01f);  // it leaves a quarter second later
    EXPECT_LT(anchoredX(shop), kSideButtonX + 220);
    seconds(0.6f);
    EXPECT_FALSE(shop.activeSelf());
    EXPECT_FALSE(setting.activeSelf());
    EXPECT_FALSE(hud()->tapStart_go->activeSelf());
    // The shop button ends at the position it had before sliding in, which undoes the whole 220.
    EXPECT_NEAR(anchoredX(shop), kSideButtonX, 0.01f);
    EXPECT_TRUE(dim->gameObject().activeSelf());
    seconds(3.3f);
    EXPECT_FALSE(dim->gameObject().activeSelf());

    // A restart after a revive only hides the revive prompt, and logs the start again.
    hud()->tapToGoAfterRevive->setActive(true);
    // Called directly, without a second tap on the car. The event count goes from 1 to 2, so each
    // start is logged, including one after a revive.
    hud()->WhenStart();
    EXPECT_FALSE(hud()->tapToGoAfterRevive->activeSelf());
    EXPECT_EQ(eventCount("game_start"), 2u);
}

TEST_F(UIManagerTest, EachStarFliesToItsOwnSlot) {
    open();
    // Collects the stars in child order, so the one launched first comes first. An object marked
    // for destruction can still be listed among the children, hence the pendingDestroy check.
    auto flying = [&] {
        std::vector<engine::GameObject*> out;
        for (int i = 0; i < hud()->transform().childCount(); ++i) {
            auto& o = hud()->transform().child(i)->gameObject();
            if (o.name() == "flyingStar" && !o.pendingDestroy()) out.push_back(&o);
        }
        return out;
    };
    // Each flight is launched before its star is counted, and the second pair follows half a
    // second later. The order matters: counting a star takes a slot, and the next flight then aims
    // at the one after it.
    hud()->StarAnimation({0, 0}, 2);
    gm()->OnFinishOneStar(2, true, true);
    seconds(0.5f);
    hud()->StarAnimation({0, 0}, 2);
    gm()->OnFinishOneStar(2, true, true);
    auto stars = flying();
    ASSERT_EQ(stars.size(), 2u);
    // No frame has run since the second launch, so this star is still at its starting point.
    EXPECT_EQ(stars[1]->getComponent<engine::RectTransform>()->anchoredPosition(), (engine::Vector2{540, 960}));
    seconds(0.5f);  // the first is at the middle of the screen, above its centre
    const engine::Vector3 middle(engine::Screen::width() / 2, engine::Screen::height() / 2 + 300, 0);
    EXPECT_NEAR(stars[0]->transform().position().x, middle.x, 0.5f);
    EXPECT_NEAR(stars[0]->transform().position().y, middle.y, 0.5f);
    EXPECT_NEAR(stars[0]->transform().localScale().x, 2, 1e-3f);
    // The clock is now at 2.1 s. The first star's 2 s flight is over, while the second, launched
    // at 0.5 s, is 1.6 s into its own and ends within the next wait.
    seconds(1.1f);  // it has landed on slot 0 and is gone; the second heads for slot 1
    ASSERT_EQ(flying().size(), 1u);
    seconds(0.5f);
    EXPECT_TRUE(flying().empty());
    EXPECT_EQ(bar()->stars[0]->sprite.name, "starOn");
    EXPECT_EQ(bar()->stars[1]->sprite.name, "starOn");

    // With every slot taken no star flies.
    gm()->OnFinishOneStar(0, false, false);
    hud()->StarAnimation({0, 0}, 2);
    EXPECT_TRUE(flying().empty());
}

TEST_F(UIManagerTest, CheckpointPopUpRestartsOnANewCheckpoint) {
    open();
    auto& label = *hud()->checkPointText;
    // Starting from transparent makes sure that the full alpha checked below comes from the
    // pop-up.
    label.color.a = 0;
    hud()->ShowCheckPointText();
    seconds(0.2f);
    EXPECT_NEAR(label.color.a, 1, 1e-3f);
    seconds(0.8f);
    EXPECT_GT(label.transform().localPosition().y, 250);
    hud()->ShowCheckPointText();  // a second checkpoint during the pop-up
    // Read without running a frame: the restart puts the label back at 200 within the call itself,
    // from wherever the first pop-up had lifted it.
    EXPECT_EQ(label.transform().localPosition().y, 200);
    seconds(0.2f);
    EXPECT_NEAR(label.color.a, 1, 1e-3f);
    // 1.45 s after the restart the label has risen from 200 to 300 and is back at normal size. By
    // 1.75 s it has faded out.
    seconds(1.25f);
    EXPECT_NEAR(label.transform().localPosition().y, 300, 0.01f);
    EXPECT_NEAR(label.transform().localScale().x, 1, 1e-3f);
    seconds(0.3f);
    EXPECT_NEAR(label.color.a, 0, 1e-3f);
}

TEST_F(UIManagerTest, PausePanelAndResultPanel) {
    open();
    // The prompt to tap is hidden while the pause panel is open (it showed through its gaps) and
    // comes back as it closes; a prompt not shown before stays hidden.
    ASSERT_TRUE(hud()->tapStart_go->activeInHierarchy());
    ASSERT_FALSE(hud()->tapToGoAfterRevive->activeSelf());
    hud()->ActivePausePanel(true);
    EXPECT_TRUE(hud()->pausePanel->activeSelf());
    EXPECT_FALSE(hud()->tapStart_go->activeInHierarchy());
    hud()->ActivePausePanel(true);  // the settings panel over it, then back
    hud()->ActivePausePanel(false);
    EXPECT_FALSE(hud()->pausePanel->activeSelf());
    EXPECT_TRUE(hud()->tapStart_go->activeInHierarchy());
    EXPECT_FALSE(hud()->tapToGoAfterRevive->activeSelf());
    // After a revive: the same for "TAP TO GO".
    hud()->tapStart_go->setActive(false);
    hud()->ShowTapToGoAfterRevive();
    hud()->ActivePausePanel(true);
    EXPECT_FALSE(hud()->tapToGoAfterRevive->activeInHierarchy());
    hud()->ActivePausePanel(false);
    EXPECT_TRUE(hud()->tapToGoAfterRevive->activeInHierarchy());
    EXPECT_FALSE(hud()->tapStart_go->activeSelf());
    hud()->EnableLosePanel();
    EXPECT_TRUE(panelShown());
}

}  // namespace
