// The loading screen's dots and its choice of the first scene, and the presentation behaviours of
// the loading and tutorial screens, frame by frame.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "frontend/HighlightAnimation.h"
#include "frontend/LoadingScene.h"
#include "frontend/TapToStartAnimation.h"
#include "frontend/TitleCanvasScale.h"
#include "common/ProgressKeys.h"
#include "scenes/LoadingScreen.h"

namespace {

struct LoadingScreenTest : ::testing::Test {
    LoadingScreenTest() {
        world.registerScene("Loading", scenes::buildLoadingScene);
        world.registerScene("Menu", [this](engine::World&) { ++menuLoads; });
        world.registerScene("Main", [this](engine::World&) { ++mainLoads; });
    }
    TestDataFolder data;
    engine::World world;
    engine::HeadlessDriver driver{world};
    int menuLoads = 0, mainLoads = 0;
};

TEST_F(LoadingScreenTest, OpensTheMenuOrTheLevelSceneOnceAtTheThirdWrap) {
    struct Case {
        bool opened;
        const char* expected;
    };
    // The unopened case must come first: the key set for the second stays in the store, which both
    // cases share.
    for (Case c : {Case{false, "Main"}, Case{true, "Menu"}}) {
        SCOPED_TRACE(c.expected);
        // Both cases run in one fixture, so the counts start again for each.
        menuLoads = mainLoads = 0;
        if (c.opened) data.store().setInt(ProgressKeys::TUTORIAL_LOADED, 1);
        world.loadScene("Loading");
        LoadingScene* loading = world.findObjectOfType<LoadingScene>();
        ASSERT_NE(loading, nullptr);
        // The scene change destroys the screen while the loop still asks about it, so the loop
        // tests this reference, which turns false then, not the raw pointer.
        engine::Ref<LoadingScene> ref(loading);
        // The load is asynchronous and done at the end of the frame that starts it, so the
        // screen is gone after the frame on which dotPlayTime first passes 2.
        int lastPlayTime = 0;
        const float opened = engine::Time::time();
        // The frame count is not reset between cases, so 1000 caps both together; each needs about
        // 129 frames at 60 a second.
        while (ref && driver.framesRun() < 1000) {
            // Read before the frame, since the screen may be gone after it; the value kept is the
            // one from before the last frame.
            lastPlayTime = ref->dotPlayTime;
            driver.runFrame();
        }
        EXPECT_EQ(lastPlayTime, 2);
        // 15/7 is about 2.14 s, and the tolerance is three frames.
        EXPECT_NEAR(engine::Time::time() - opened, 15.0f / 7, 0.05f);
        EXPECT_EQ(world.activeSceneName(), c.expected);
        EXPECT_EQ(menuLoads + mainLoads, 1);
    }
}

TEST_F(LoadingScreenTest, TheHighlightRestsOnOneDotAtATime) {
    world.loadScene("Loading");
    LoadingScene& loading = *world.findObjectOfType<LoadingScene>();
    // Stops the test here if a dot is missing, as the loop below indexes three.
    ASSERT_EQ(loading.dots.size(), 3u);
    bool sawNone = false;
    for (int f = 0; f < 120; ++f) {
        driver.runFrame();
        // The cast cuts toward zero, so -0.5 gives 0 and dot 0 is already big, while -1.5 gives
        // -1, which matches no dot.
        const int k = static_cast<int>(loading.dotIndex);
        int big = 0;
        for (int i = 0; i < 3; ++i) {
            const float s = loading.dots[i]->transform().localScale().x;
            EXPECT_FLOAT_EQ(s, i == k ? 2.0f : 1.0f) << "frame " << f << " dot " << i;
            big += s > 1;
        }
        if (big == 0) sawNone = true;
    }
    EXPECT_TRUE(sawNone);  // from -3 to -1 no dot is highlighted
}

struct PresentationTest : ::testing::Test {
    engine::World world;
    engine::HeadlessDriver driver{world};
};

TEST_F(PresentationTest, HighlightFadesInAndOutEveryHalfSecond) {
    auto& go = world.createObject("Glow");
    auto& image = go.addComponent<engine::ui::Image>();
    auto& glow = go.addComponent<HighlightAnimation>();
    glow._image = &image;
    driver.runFrame();  // starts transparent and brightens
    EXPECT_LT(image.color.a, 0.1f);
    // Frame 30 in all, half a second in: the peak. Frame 60 is dark again and frame 75 is halfway
    // up the next rise.
    driver.runFrames(29);
    EXPECT_GT(image.color.a, 0.9f);
    driver.runFrames(30);
    EXPECT_LT(image.color.a, 0.1f);
    driver.runFrames(15);
    EXPECT_NEAR(image.color.a, 0.5f, 0.1f);
}

TEST_F(PresentationTest, TapToStartBreathesBetweenFullAndNinetyPercent) {
    auto& go = world.createObject("Prompt");
    auto& text = go.addComponent<engine::ui::TextLabel>();
    go.addComponent<TapToStartAnimation>()._text = &text;
    // Both start outside the expected range, so the first frame's scale replaces them.
    float lo = 2, hi = 0;
    for (int f = 0; f < 120; ++f) {
        driver.runFrame();
        const float s = text.transform().localScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
        EXPECT_FLOAT_EQ(text.transform().localScale().y, s);
    }
    // Close on both sides: the scale has to reach each end and not pass it by more than 0.01.
    EXPECT_NEAR(lo, 0.9f, 0.01f);
    EXPECT_NEAR(hi, 1.0f, 0.01f);
}

TEST_F(PresentationTest, TitleTakesTheCanvasScaleAndSize) {
    auto& canvasGo = world.createObject("Canvas");
    canvasGo.addComponent<engine::RectTransform>();
    auto& canvas = canvasGo.addComponent<engine::Canvas>();
    auto& title = world.createObject("Title", &canvasGo.transform());
    auto& rect = title.addComponent<engine::RectTransform>();
    auto& scale = title.addComponent<TitleCanvasScale>();
    scale._canvas = &canvas;
    // Called directly once the canvas is set, as no frame runs in this test.
    scale.onCreate();
    EXPECT_FLOAT_EQ(title.transform().localScale().x, canvasGo.transform().localScale().x);
    EXPECT_FLOAT_EQ(rect.size().x, canvasGo.getComponent<engine::RectTransform>()->size().x);
    EXPECT_FLOAT_EQ(rect.size().y, canvasGo.getComponent<engine::RectTransform>()->size().y);
}

}  // namespace
