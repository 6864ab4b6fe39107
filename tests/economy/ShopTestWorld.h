// The menu's car shop and daily reward panels in a scene of their own, over a private data folder,
// with a car catalogue of the test's own and a pinned calendar date.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "economy/DailyRewardManager.h"
#include "economy/ShopManager.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "scenes/ShopLayout.h"
#include "scenes/UiParts.h"

class ShopTestWorld : public ::testing::Test {
protected:
    ShopTestWorld() {
        world.registerScene("Shop", [this](engine::World& w) {
            engine::Canvas& canvas = scenes::ui_parts::canvasRoot(w, "Canvas");
            scenes::ShopObjects shop = scenes::buildShopPanel(w, canvas.transform());
            shop.shop->carsSprite = catalogue(cars);
            shopPanel = shop.panel;
            rewardPanel = scenes::buildDailyRewardPanel(w, canvas.transform()).panel;
        });
    }
    // Cars car0 .. car<n-1>, car i costing 150 x i (car0 free).
    static std::shared_ptr<const CarCatalogue> catalogue(int n) {
        auto c = std::make_shared<CarCatalogue>();
        for (int i = 0; i < n; ++i) {
            c->carSprites.emplace_back("car" + std::to_string(i));
            c->carPrices.push_back({"car" + std::to_string(i), 150 * i});
        }
        c->firstCarEfx = scenes::carEffectTemplate("firstCarEfx");
        c->sixCarEfx = scenes::carEffectTemplate("sixCarEfx");
        c->sevenCarEfx = scenes::carEffectTemplate("sevenCarEfx");
        return c;
    }

    void today(const std::string& isoDate) { today_.set(isoDate); }

    ShopManager& open(int carCount = 3) {
        cars = carCount;
        world.loadScene("Shop");
        shopPanel->setActive(true);
        driver.runFrame();
        return *ShopManager::of(world);
    }
    CarShop& card(int i) { return *ShopManager::of(world)->l_carShop.at(i); }
    static bool shown(const engine::Component* c) { return c && c->gameObject().activeSelf(); }

    TestDataFolder data;
    ScopedSetting today_{"calendar.today", std::nullopt};  // before the world: put back after it
    engine::LogCapture log;
    engine::World world;
    engine::HeadlessDriver driver{world};
    engine::GameObject* shopPanel = nullptr;
    engine::GameObject* rewardPanel = nullptr;
    int cars = 3;
};
