// The interstitial a run's end asks for is shown when the player leaves the result panel, never
// over the crash, the finish or the result; the HUD's no-ads button turns interstitials off for
// good (store key NoAds) and hides itself, and then leaving the panel opens none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "TestDataFolder.h"
#include "ads/AdMediator.h"
#include "autoplay/LevelRun.h"
#include "common/ProgressKeys.h"
#include "common/TagsAndKeys.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/PointerScript.h"
#include "engine/Time.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "engine/sim/PlatformSimulation.h"
#include "hud/LosePanel.h"
#include "hud/UIManager.h"
#include "run/GameManager.h"

namespace {

size_t advertsOnScreen(engine::World& world) {
    auto* sim = world.findService<engine::sim::PlatformSimulation>();
    return sim ? sim->stage().onScreen().size() : 0;
}

struct Seen {
    bool panelShown = false;
    size_t advertsWithThePanel = 0;
    bool due = false;
    size_t advertsAfterLeaving = 0;
};

class RunEndAdvertTest : public ::testing::Test {
protected:
    RunEndAdvertTest() { engine::log::setStderrEnabled(false); }
    ~RunEndAdvertTest() override { engine::log::setStderrEnabled(true); }

    // A crashed run of level 1 to its result panel, read for a while, then the panel's button
    // `leave` pressed and a second given to the advert to open.
    static constexpr int kReadingFrames = 300;
    Seen crashAndLeaveBy(const std::string& leave, const std::function<void(engine::World&)>& atThePanel = {}) {
        LevelRunOptions o;
        o.startup = false;
        o.autoplay = false;
        o.untilStopped = true;  // the run stays at its panel as long as the player reads it
        o.maxFrames = 3000;
        o.pilotOverride = [](engine::World& world, engine::PointerScript& pointer) {
            // One tap on the car once the HUD's buttons slid in; nobody steers after it.
            auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
            if (engine::Time::frameCount() == 120 && !cars.empty() && engine::Camera::main())
                pointer.hold(1, engine::Camera::main()->worldToScreenPoint(cars.front()->transform().position()).xy());
            return false;
        };
        Seen seen;
        int framesSinceLeaving = -1;
        int framesAtThePanel = 0;
        o.afterFrame = [&](engine::World& world) {
            if (framesSinceLeaving >= 0) {
                seen.advertsAfterLeaving = std::max(seen.advertsAfterLeaving, advertsOnScreen(world));
                return ++framesSinceLeaving < 60;
            }
            GameManager* gm = GameManager::of(world);
            LosePanel* panel = gm ? gm->losePanel.get() : nullptr;
            if (!panel || !panel->gameObject().activeInHierarchy()) return true;
            // A player reads the result for a few seconds (time for the advert to load, too).
            seen.panelShown = true;
            seen.advertsWithThePanel = std::max(seen.advertsWithThePanel, advertsOnScreen(world));
            if (++framesAtThePanel < kReadingFrames) return true;
            if (atThePanel) atThePanel(world);
            seen.due = AdMediator::Instance(world).interstitialDue();
            engine::ui::Button* button = leave == "retry" ? panel->retryBtn.get() : panel->homeBtn.get();
            button->click();
            framesSinceLeaving = 0;
            return true;
        };
        runLevel(o);
        return seen;
    }

    static engine::GameObject* noAdsButton(engine::World& world) {
        UIManager* hud = UIManager::of(world);
        return hud && hud->b_noAd ? &hud->b_noAd->gameObject() : nullptr;
    }

    TestDataFolder data;
    engine::LogCapture log;
};

TEST_F(RunEndAdvertTest, TheInterstitialWaitsUntilThePlayerLeavesTheResultPanel) {
    for (const char* leave : {"retry", "home"}) {
        Seen seen = crashAndLeaveBy(leave);
        ASSERT_TRUE(seen.panelShown) << leave;
        EXPECT_EQ(seen.advertsWithThePanel, 0u) << leave;
        EXPECT_TRUE(seen.due) << leave;
        EXPECT_EQ(seen.advertsAfterLeaving, 1u) << leave;
    }
}

TEST_F(RunEndAdvertTest, TheNoAdsButtonTurnsInterstitialsOffForGoodAndHidesItself) {
    Seen seen = crashAndLeaveBy("retry", [](engine::World& world) {
        engine::GameObject* noAds = noAdsButton(world);
        ASSERT_NE(noAds, nullptr);
        noAds->setActive(true);  // slid away once the car set off; pressed here as from the paused HUD
        noAds->getComponent<engine::ui::Button>()->click();
        EXPECT_FALSE(noAds->activeSelf());
    });
    EXPECT_TRUE(data.store().hasKey(ProgressKeys::NO_ADS));
    EXPECT_FALSE(seen.due);
    EXPECT_EQ(seen.advertsAfterLeaving, 0u);

    // The next start of the level scene: the key holds, the button stays hidden, no interstitial.
    Seen again = crashAndLeaveBy("home", [](engine::World& world) {
        engine::GameObject* noAds = noAdsButton(world);
        ASSERT_NE(noAds, nullptr);
        EXPECT_FALSE(noAds->activeSelf());
    });
    EXPECT_FALSE(again.due);
    EXPECT_EQ(again.advertsAfterLeaving, 0u);
}

}  // namespace
