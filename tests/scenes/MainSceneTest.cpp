// The level scene as built: what its controllers are bound to, the calls the road makes into it,
// the car's start on the opening stretch, and the physics step setting.
#include <gtest/gtest.h>

#include <cmath>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "car/CameraFollow.h"
#include "car/PlayerMovement.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "hud/LosePanel.h"
#include "hud/RunPowerBar.h"
#include "hud/UIManager.h"
#include "music/SoundManager.h"
#include "run/GameManager.h"
#include "scenes/MainScene.h"
#include "track/TrackSeams.h"
#include "track/RoadBuilder.h"

namespace {

class MainSceneTest : public ::testing::Test {
protected:
    MainSceneTest() {
        engine::log::setStderrEnabled(false);
        scenes::registerGameScenes(world);
    }
    ~MainSceneTest() override {
        engine::log::setStderrEnabled(true);
    }
    TestDataFolder data;
    engine::LogCapture log;
    engine::World world;
};

TEST_F(MainSceneTest, ControllersAreBoundAndTheRoadIsHandedToTheCar) {
    world.loadScene(scenes::kMainScene);
    GameManager* gm = GameManager::of(world);
    UIManager* ui = UIManager::of(world);
    SoundManager* sound = SoundManager::of(world);
    ASSERT_TRUE(gm && ui && sound);
    EXPECT_TRUE(gm->cameraFollow && gm->_camera && gm->losePanel && !gm->colorsBackground.empty());
    EXPECT_TRUE(ui->cointText && ui->runPower && ui->pausePanel && ui->highScore && ui->newHighScoreImage &&
                ui->tapStart_go && ui->tapToGoAfterRevive && ui->starTemplate && ui->checkPointText &&
                ui->b_openShop && ui->b_noAd && ui->b_setting && ui->_losePanel && ui->screenBlock &&
                ui->opacityScreen);
    LosePanel* panel = gm->losePanel.get();
    EXPECT_TRUE(panel->pointText && panel->highScoreText && panel->retryBtn && panel->homeBtn && panel->reviveBtn &&
                panel->resultImage && panel->starsContent && panel->yellowStar);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(ui->runPower->stars.size(), 3u);
    EXPECT_TRUE(sound->music && sound->musicBg);

    // The road was laid at the load and handed over through the scene's calls.
    auto* car = world.findObjectOfType<PlayerMovement>();
    ASSERT_TRUE(car);
    ASSERT_TRUE(car->waysContain);
    EXPECT_TRUE(car->waysContain->gameObject().compareTag("level"));
    EXPECT_TRUE(car->restart().atCheckPoint());  // the builder's checkpoint call: the first start is a checkpoint start
    EXPECT_EQ(ui->runPower->stars[2]->gameObject().activeSelf(), true);  // slots placed
    EXPECT_NEAR(car->transform().position().x, 0, 1e-5f);
    EXPECT_NEAR(car->transform().position().y, 5.853f - 12.083f, 1e-4f);
    auto* follow = world.findObjectOfType<CameraFollow>();
    ASSERT_TRUE(follow && follow->car);
    EXPECT_EQ(follow->car.get(), &car->transform());
    EXPECT_EQ(engine::Camera::main(), follow->gameObject().getComponent<engine::Camera>());
}

TEST_F(MainSceneTest, PhysicsStepComesFromItsSetting) {
    world.loadScene(scenes::kMainScene);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 1.0f / 240.0f);
    ScopedSetting step("physics.levelStep", "0.01");
    world.loadScene(scenes::kMainScene);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.01f);
    for (const char* bad : {"0", "-0.01", "0.5", "fast"}) {
        step.set(bad);
        EXPECT_THROW(scenes::main_values::levelStep(engine::Settings::get()), engine::SettingsError) << bad;
    }
}

TEST_F(MainSceneTest, AReloadKeepsOneMusicPlayerAndRewiresTheRoad) {
    world.loadScene(scenes::kMainScene);
    SoundManager* first = SoundManager::of(world);
    world.loadScene(scenes::kMainScene);  // retry
    world.step(1.0f / 60);
    EXPECT_EQ(SoundManager::of(world), first);
    EXPECT_EQ(world.findObjectsOfType<SoundManager>().size(), 1u);
    auto* car = world.findObjectOfType<PlayerMovement>();
    ASSERT_TRUE(car && car->waysContain);
    EXPECT_TRUE(TrackSeams::get().setWaysContain && TrackSeams::get().onCheckPoint);
    // The old scene's going took only its own seams: the music player's is still the one it set.
    EXPECT_TRUE(TrackSeams::get().playSongAtLevel);
    EXPECT_TRUE(TrackSeams::get().finishedLevel);
}

}  // namespace
