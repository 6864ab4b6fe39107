// The fading scene change: the overlay fades in on game time, the load follows after the fade in
// real time, and the overlay fades out once the new scene is in.
#include <gtest/gtest.h>

#include "engine/Image.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "frontend/TransitionScene.h"

namespace {

struct TransitionSceneTest : ::testing::Test {
    TransitionSceneTest() {
        world.registerScene("First", [this](engine::World& w) {
            auto& go = w.createObject("Transition");
            auto& t = go.addComponent<TransitionScene>();
            auto& overlayGo = w.createObject("overlay", &go.transform());
            t.overlay = &overlayGo.addComponent<engine::ui::Image>();
            t.overlay->color = engine::Color::clear();
        });
        world.registerScene("Menu", [this](engine::World&) { ++menuLoads; });
        world.loadScene("First");
        driver.runFrame();
    }
    engine::ui::Image& overlay() { return *TransitionScene::Instance(world).overlay; }

    engine::World world;
    engine::HeadlessDriver driver{world};
    int menuLoads = 0;
};

TEST_F(TransitionSceneTest, FadesOutLoadsAndFadesBackIn) {
    TransitionScene::Instance(world).ChangeScene("Menu");
    driver.runFrames(15);
    EXPECT_GT(overlay().color.a, 0.5f);
    EXPECT_EQ(menuLoads, 0);
    driver.runFrames(16);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(world.activeSceneName(), "Menu");
    EXPECT_GT(overlay().color.a, 0.9f);  // fully faded in at the load, now fading back
    driver.runFrames(31);
    EXPECT_NEAR(overlay().color.a, 0, 1e-3f);
}

TEST_F(TransitionSceneTest, APausedGameStillLeaves) {
    engine::Time::setTimeScale(0);
    TransitionScene::Instance(world).ChangeScene("Menu");
    driver.runFrames(31);
    engine::Time::setTimeScale(1);
    EXPECT_EQ(menuLoads, 1);
}

}  // namespace
