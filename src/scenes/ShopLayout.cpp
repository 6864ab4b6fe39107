/*
 * Builds the menu's car shop and daily reward panels, together with the manager object behind
 * each, and loads the catalogue the shop sells from. The builders create the objects, hand the
 * managers pointers to the parts they work on, bind the buttons to them and leave the panels
 * hidden for the caller to open. No car card is made here: the shop manager receives a card
 * template and an empty scrolling row. The reward cards, in contrast, are built at once, one for
 * each entry of kDayRewards. Both managers live outside their panels, so hiding a panel does not
 * switch its manager off.
 */
#include "scenes/ShopLayout.h"

#include "scenes/EffectSounds.h"

#include "economy/CarShop.h"
#include "economy/DailyRewardManager.h"
#include "economy/DailyRewardDay.h"
#include "economy/ShopManager.h"
#include "engine/LayoutGroup.h"
#include "engine/Log.h"
#include "engine/ParticleEmitter.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/World.h"
#include "scenes/UiParts.h"

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

namespace scenes {

using namespace ui_parts;
using namespace shop_values;

// Handed to CarCatalogue::Load as the way to turn an effect's name into a template. The name must
// match the table exactly, so "sixCarEfx" gives the picture efx_six; anything else gives an empty
// template.
engine::Template carEffectTemplate(const std::string& name) {
    // Each copy is scaled by 500 on its card's car, so a picture of 0.44 units stands 220 wide:
    // around the car, clear of the price under it.
    struct Look {
        const char* name;
        const char* sprite;
    };
    static const Look looks[] = {
        {"firstCarEfx", "efx_first"}, {"sixCarEfx", "efx_six"}, {"sevenCarEfx", "efx_seven"}};
    // The returned template captures a copy of the entry, so it does not depend on the loop's
    // variable.
    for (const Look& look : looks)
        if (name == look.name)
            return [look](GameObject& go) {
                go.setName(look.name);
                go.addComponent<engine::RectTransform>().sizeDelta = {0.44f, 0.44f};
                picture(go, look.sprite);
            };
    return {};
}

// A missing catalogue is logged and comes back as null rather than stopping the build, so users of
// the result must allow for null.
std::shared_ptr<const CarCatalogue> loadCarCatalogue() {
    auto catalogue = CarCatalogue::Load("Cars", carEffectTemplate);
    if (!catalogue) {
        engine::log::warning("no car catalogue (Cars.json): the shop stays empty");
        return nullptr;
    }
    // The catalogue is moved out of the load result into one constant object, which its holders
    // share instead of copying.
    return std::make_shared<const CarCatalogue>(std::move(*catalogue));
}

namespace {

// Runs once for each card made. The pointers it stores in CarShop lead to that card's own
// children, so cards share no widgets. Heights count from the card's middle: the car spans -40 to
// 160, the price -125 to -55 and the buttons -225 to -135, within the card's half height of 235.
void cardTemplate(GameObject& go) {
    engine::World& world = go.world();
    go.setName("CarCard");
    auto& rect = go.addComponent<engine::RectTransform>();
    rect.sizeDelta = {kCardWidth, kCardHeight};
    picture(go, "sprites/car_card");
    auto& card = go.addComponent<CarShop>();
    GameObject& car = rectObject(world, "Car", go.transform(), kCentre, {0, 60}, {200, 200});
    card._image = &picture(car, "");
    GameObject& lock = rectObject(world, "Lock", go.transform(), kCentre, {0, 60}, {120, 120});
    card.lockImage = &picture(lock, "sprites/lock");
    GameObject& price = rectObject(world, "Price", go.transform(), kCentre, {0, -90}, {300, 70});
    card.carPriceText = &label(price, "0", 54);
    ui::Button& buy = captionButton(world, "BuyButton", go.transform(), kCentre, {0, -180}, {260, 90},
                                    "sprites/button_buy", "BUY", 44);
    bind(buy, card, &CarShop::BuyCar);
    // Takes exactly the place of the buy button, so the two must not be shown together; the card
    // gets pointers to both.
    ui::Button& select = captionButton(world, "SelectButton", go.transform(), kCentre, {0, -180}, {260, 90},
                                       "sprites/button_select", "SELECT", 44);
    bind(select, card, &CarShop::SelectCar);
    clickSound(buy);
    clickSound(select);
    card.b_buy = &buy;
    card.b_select = &select;
    // An empty marker for where the pointer triangle belongs: 265 is 30 above the card's top edge
    // at 235.
    card.trianglePos = &rectObject(world, "TrianglePos", go.transform(), kCentre, {0, 265}, {10, 10}).transform();
}

// A single puff: 60 particles a second for 0.4 seconds make about 24.
void smokeTemplate(GameObject& go) {
    go.setName("SmokeBuyingCar");
    auto& e = go.addComponent<engine::ParticleEmitter>();
    e.looping = false;
    e.duration = 0.4f;
    e.emissionRate = 60;
    e.startColor = {0.9f, 0.9f, 0.9f, 0.8f};
    e.startSize = {20, 40};
    e.startLifetime = {0.4f, 0.8f};
    e.startSpeed = {40, 120};
    e.sortingOrder = 6;
    // The last particle starts at 0.4 seconds and lives 0.8 at most, so all are gone by 1.2.
    // Removal at 1.5 cuts none short, and a longer lifetime needs a later removal.
    go.world().destroy(go, 1.5f);
}

}  // namespace

ShopObjects buildShopPanel(engine::World& world, engine::Transform& canvas) {
    ShopObjects out;
    GameObject& panel = fullScreen(world, "ShopPanel", canvas);
    // Opaque: the menu's title showed through behind the shop's own; catches presses.
    panel.addComponent<ui::Image>().color = {0.05f, 0.06f, 0.1f, 1};
    label(rectObject(world, "Title", panel.transform(), kTopCentre, {0, -170}, {900, 140}), "CAR SHOP", 100);
    GameObject& gold = rectObject(world, "Gold", panel.transform(), kTopCentre, {0, -300}, {400, 90});
    picture(rectObject(world, "CoinIcon", gold.transform(), {0, 0.5f}, {45, 0}, {70, 70}), "sprites/coin");

    GameObject& row = rectObject(world, "CarRow", panel.transform(), kCentre, {0, 80}, {1080, 540});
    auto& rowImage = row.addComponent<ui::Image>();
    rowImage.color = engine::Color::clear();  // the whole row catches drags
    auto& scroll = row.addComponent<ui::ScrollView>();
    scroll.vertical = false;
    GameObject& content = rectObject(world, "Content", row.transform(), {0, 0.5f}, {0, 0}, {0, kCardHeight});
    auto* contentRect = content.getComponent<engine::RectTransform>();
    // With the pivot on the left edge, the position below places that edge, so the cards start at
    // kFirstCardX from the row's left side whatever the content's width.
    contentRect->pivot = {0, 0.5f};
    contentRect->setAnchoredPosition({ScrollSnapRect::kFirstCardX, 0});
    auto& layout = content.addComponent<ui::LayoutGroup>();
    layout.axis = ui::LayoutGroup::Axis::Horizontal;
    // The gap is the snap's card pitch less the card width, so neighbouring cards lie exactly one
    // pitch apart and the snap positions agree with the layout.
    layout.spacing = kCardSpacing;
    scroll.content = contentRect;
    auto& snap = row.addComponent<ScrollSnapRect>();

    GameObject& managerGo = world.createObject("ShopManager");
    auto& shop = managerGo.addComponent<ShopManager>();
    // May be null when the asset is missing; the rest of the panel is built all the same.
    shop.carsSprite = loadCarCatalogue();
    shop.renderCarShop = true;
    shop.goldText = &label(rectObject(world, "GoldText", gold.transform(), kCentre, {40, 0}, {280, 90}), "0", 64);
    shop._content = &content.transform();
    shop.carShopTemplate = cardTemplate;
    shop.particle_smokeBuyingCar = smokeTemplate;
    shop.scrollSnap = &snap;
    shop.priceRandom = kRandomCarPrice;
    GameObject& triangle = rectObject(world, "TriangleSelect", panel.transform(), kCentre, {0, 0}, {60, 50});
    picture(triangle, "sprites/triangle");
    // One triangle and one ring serve the whole row. They are children of the panel, not of a
    // card, so they do not scroll along by themselves.
    shop.triangleSelect = &triangle;
    GameObject& ring = rectObject(world, "RingPickedCar", panel.transform(), kCentre, {0, 60}, {240, 240});
    picture(ring, "sprites/ring");
    ring.setActive(false);
    shop.ringPickedCar = &ring;

    // The caption and shop.priceRandom come from the same constant, so the price shown and the
    // price handed to the manager cannot differ.
    ui::Button& random = captionButton(world, "RandomCarButton", panel.transform(), kCentre, {0, -330}, {520, 130},
                                       "sprites/button_wide", "RANDOM CAR  " + std::to_string(kRandomCarPrice), 52);
    bind(random, shop, &ShopManager::RandomCarsInShop);
    GameObject& notice = rectObject(world, "ShopNotice", panel.transform(), kCentre, {0, -225}, {960, 70});
    shop.notice = &label(notice, "", 40);
    // Alpha 0 keeps the notice invisible, so setting its text is not enough: the alpha has to be
    // raised as well.
    shop.notice->color = {1, 0.55f, 0.45f, 0};
    shop.refusalSound = &notice.addComponent<engine::AudioSource>();
    shop.refusalSound->setClip(effectClip(world, "lose", 1.6f));
    ui::Button& close = captionButton(world, "CloseButton", panel.transform(), kBottomCentre, {0, 200}, {420, 130},
                                      "sprites/button_wide", "BACK", 56);
    // Closing just hides the panel and does not involve the manager. The reference is checked at
    // the press in case the panel has been destroyed.
    engine::Ref<GameObject> panelRef(&panel);
    close.onClick += [panelRef] {
        if (GameObject* p = panelRef.get()) p->setActive(false);
    };
    clickSound(random);
    clickSound(close);
    panel.setActive(false);
    out.shop = &shop;
    out.panel = &panel;
    return out;
}

// The five cards of 180 with four gaps of 10 take 940, which fits the box of 1020. A sixth would
// need 1130, so a longer kDayRewards calls for a new layout.
DailyRewardObjects buildDailyRewardPanel(engine::World& world, engine::Transform& canvas) {
    DailyRewardObjects out;
    GameObject& panel = fullScreen(world, "DailyRewardPanel", canvas);
    panel.addComponent<ui::Image>().color = {0.02f, 0.03f, 0.06f, 0.88f};
    picture(rectObject(world, "Box", panel.transform(), kCentre, {0, 0}, {1020, 1100}), "sprites/panel");
    label(rectObject(world, "Title", panel.transform(), kCentre, {0, 420}, {900, 140}), "DAILY REWARD", 96);
    GameObject& contain = rectObject(world, "Rewards", panel.transform(), kCentre, {0, 80}, {0, 300});
    auto& layout = contain.addComponent<ui::LayoutGroup>();
    layout.axis = ui::LayoutGroup::Axis::Horizontal;
    layout.spacing = 10;
    int day = 0;
    for (int value : kDayRewards) {
        ++day;
        GameObject& dayGo = rectObject(world, "Day" + std::to_string(day), contain.transform(), kCentre, {0, 0},
                                       {180, 280});
        auto& reward = dayGo.addComponent<DailyRewardDay>();
        // An entry of 0 is a marker, not an amount: the fifth day becomes the car day, with its
        // own pictures and the text CAR in place of a number.
        const bool carDay = value == 0;
        reward.randomCarDay = carDay;
        reward.rewardValue = value;
        reward._image = &picture(dayGo, carDay ? "sprites/reward_car" : "sprites/reward_coin");
        // Kept ready on the card, while the picture set above is the one it starts with.
        reward.spriteActiveReward = engine::Sprite(carDay ? "sprites/reward_car_on" : "sprites/reward_coin_on");
        label(rectObject(world, "Day", dayGo.transform(), kTopCentre, {0, -30}, {176, 50}), "DAY " + std::to_string(day), 40);
        label(rectObject(world, "Value", dayGo.transform(), kBottomCentre, {0, 40}, {176, 60}),
              carDay ? "CAR" : std::to_string(value), 48);
        // The day a claim today gives: a gold tab under its card.
        GameObject& today = rectObject(world, "TodayMark", dayGo.transform(), kBottomCentre, {0, -30}, {170, 56});
        picture(today, "", kTodayColour);
        label(today, "TODAY", 36).color = {0.1f, 0.08f, 0.05f, 1};
        // The mark and the tick below both start hidden, so a new card claims neither to be
        // today's nor to be received.
        today.setActive(false);
        reward.todayMark = &today;
        GameObject& tick = rectObject(world, "Tick", dayGo.transform(), kCentre, {0, 0}, {110, 110});
        picture(tick, "sprites/tick");
        tick.setActive(false);
        reward.receivedIcon = &tick;
    }
    GameObject& managerGo = world.createObject("DailyRewardManager");
    auto& manager = managerGo.addComponent<DailyRewardManager>();
    manager.rewardPanel = &panel;
    // The manager gets the container rather than the cards, so the cards are reached as its
    // children, which stand in day order. Anything else put in there would sit among them.
    manager.rewardContain = &contain.transform();
    ui::Button& claim = captionButton(world, "ClaimButton", panel.transform(), kCentre, {0, -250}, {480, 140},
                                      "sprites/button_wide", "CLAIM", 64);
    bind(claim, manager, &DailyRewardManager::GetReward);
    clickSound(claim);
    manager.buttonGetReward = &claim;
    ui::Button& later = captionButton(world, "LaterButton", panel.transform(), kCentre, {0, -420}, {360, 110},
                                      "sprites/button_wide", "LATER", 48);
    bind(later, manager, &DailyRewardManager::PutOff);
    panel.setActive(false);
    out.manager = &manager;
    out.panel = &panel;
    return out;
}

}  // namespace scenes
