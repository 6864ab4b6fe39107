// The result panels: stars, the entrance that runs once, and the value tweens by name.
#include <gtest/gtest.h>

#include "hud/WinPanel.h"
#include "run/GameManagerTestScene.h"

namespace {

using ResultPanelTest = RunScene;

std::string starSprite(LosePanel& p, int i) {
    return p.starsContent->child(i)->gameObject().getComponent<engine::ui::Image>()->sprite.name;
}

TEST_F(ResultPanelTest, SetStarsLightsTheFirstN) {
    open();
    panel()->SetStars(0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(starSprite(*panel(), i), "grey");
    panel()->SetStars(2);
    EXPECT_EQ(starSprite(*panel(), 0), "yellow");
    EXPECT_EQ(starSprite(*panel(), 1), "yellow");
    EXPECT_EQ(starSprite(*panel(), 2), "grey");
    panel()->SetStars(9);  // more than the panel holds: as many as it has, and an error
    EXPECT_EQ(starSprite(*panel(), 2), "yellow");
}

TEST_F(ResultPanelTest, EntranceRunsOnceInOrder) {
    open();
    hud()->EnableLosePanel();
    driver.runFrame();
    auto scaleOf = [](auto& ref) { return ref->transform().localScale().x; };
    EXPECT_GT(scaleOf(panel()->pointText), 0.0f);
    EXPECT_EQ(scaleOf(panel()->reviveBtn), 0.0f);
    seconds(0.25f);
    EXPECT_NEAR(scaleOf(panel()->resultImage), 1, 1e-4f);
    EXPECT_EQ(scaleOf(panel()->retryBtn), 0.0f);
    seconds(0.3f);
    EXPECT_NEAR(scaleOf(panel()->reviveBtn), 1, 1e-4f);
    // Hidden by a revive and shown again: already full size, no second entrance.
    panel()->gameObject().setActive(false);
    hud()->EnableLosePanel();
    driver.runFrame();
    EXPECT_NEAR(scaleOf(panel()->reviveBtn), 1, 1e-4f);
}

TEST_F(ResultPanelTest, ValueTweensCallOperationsByName) {
    open();
    hud()->EnableLosePanel();
    seconds(1);
    panel()->retryBtn->interactable = false;
    panel()->ScaleTween({1, 1}, {2, 3}, LosePanel::RETRY_BUTTON_SCALE, LosePanel::ENABLE_INTERACTABLE_BUTTON);
    seconds(0.1f);
    EXPECT_NEAR(panel()->retryBtn->transform().localScale().y, 2, 0.05f);
    EXPECT_FALSE(panel()->retryBtn->interactable);
    seconds(0.15f);
    EXPECT_NEAR(panel()->retryBtn->transform().localScale().x, 2, 1e-4f);
    EXPECT_TRUE(panel()->retryBtn->interactable);
    // The score pulse names an update operation the panel does not have: nothing changes.
    panel()->highScoreText = panel()->pointText;
    panel()->ScoreScaleLarger();
    seconds(1);
    EXPECT_NEAR(panel()->pointText->transform().localScale().x, 1, 1e-4f);
}

TEST_F(ResultPanelTest, WinPanelStarsTurnYellow) {
    auto& go = world.createObject("win");
    auto& win = go.addComponent<WinPanel>();
    for (int i = 0; i < 3; ++i) win.stars.push_back(&world.createObject("s", &go.transform()).addComponent<engine::ui::Image>());
    win.SetStars(2);
    EXPECT_FLOAT_EQ(win.stars[1]->color.g, 235.0f / 255);
    EXPECT_FLOAT_EQ(win.stars[1]->color.b, 4.0f / 255);
    EXPECT_EQ(win.stars[2]->color, engine::Color::white());
}

}  // namespace
