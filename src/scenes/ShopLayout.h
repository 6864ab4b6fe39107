// The car shop panel and the daily reward panel of the menu, as an editor would author them: the
// catalogue's cards in a scrolling row with the ring and the pointer triangle, the coin balance,
// the random-car button; the five day rewards and the claim button.
#pragma once
#include <memory>
#include <string>

#include "economy/CarCatalogue.h"
#include "economy/ScrollSnapRect.h"
#include "engine/GameObject.h"
#include "engine/World.h"

class ShopManager;
class DailyRewardManager;

namespace scenes {

// The effect templates the car catalogue names; none for an unknown name.
engine::Template carEffectTemplate(const std::string& name);
// The catalogue asset "Cars" with its effects; none when the asset is missing.
std::shared_ptr<const CarCatalogue> loadCarCatalogue();

struct ShopObjects {
    ShopManager* shop = nullptr;
    engine::GameObject* panel = nullptr;
};
ShopObjects buildShopPanel(engine::World& world, engine::Transform& canvas);

struct DailyRewardObjects {
    DailyRewardManager* manager = nullptr;
    engine::GameObject* panel = nullptr;
};
DailyRewardObjects buildDailyRewardPanel(engine::World& world, engine::Transform& canvas);

namespace shop_values {
inline constexpr float kCardWidth = 340, kCardHeight = 470;
inline constexpr float kCardSpacing = ScrollSnapRect::kCardPitch - kCardWidth;
inline constexpr int kRandomCarPrice = 100;
// Day rewards in coins; 0 marks the car day.
inline constexpr int kDayRewards[] = {50, 100, 150, 200, 0};
inline const engine::Color kTodayColour{1, 0.82f, 0.25f, 1};
}  // namespace shop_values

}  // namespace scenes
