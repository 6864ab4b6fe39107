/*
 * Builds the shop's cards and handles purchases, selections and random gifts. onStart loads or
 * creates the ownership record and makes a card per sprite; after that each way of getting or
 * choosing a car ends in ActiveCar, which updates the cards, the record and the stored car id
 * together. Coins are held in the preference store, with coinHave as a copy refreshed before it is
 * spent or shown. Car ids serve as indexes into l_carShop and the record, so both must stay in
 * catalogue order.
 */
#include "economy/ShopManager.h"

#include "engine/Tween.h"

#include <cstdio>
#include <string>

#include "common/TagsAndKeys.h"
#include "common/WorldInstance.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "music/SoundManager.h"
#include "common/ProgressKeys.h"

namespace {


// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string scaleText(engine::Vector3 s) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", s.x, s.y, s.z);
    return buf;
}

// Where the card's car picture stands on the card: effects and the ring go round the car, clear
// of the price under it.
engine::Vector3 carPlace(const CarShop& card) {
    if (auto* image = card._image.get()) return image->transform().localPosition();
    return {};
}

void addEffect(const engine::Template& t, CarShop& card) {
    if (!t) return;
    engine::GameObject& efx = engine::instantiate(t, &card.transform());
    efx.transform().setLocalScale({500, 500, 500});
    const engine::Vector3 at = carPlace(card);
    // The effect is a child of the card, so this is a position within the card and the effect
    // moves along with it.
    efx.transform().setLocalPosition({at.x, at.y, -50});
}

}  // namespace

ShopManager* ShopManager::of(const engine::World& world) { return WorldInstance<ShopManager>::in(world); }

void ShopManager::onCreate() { WorldInstance<ShopManager>::serve(gameObject().world(), this); }

void ShopManager::onDestroy() {
    // Undoes the serve in onCreate, so that of() does not go on offering a destroyed manager.
    WorldInstance<ShopManager>::release(gameObject().world(), this);
}

// Static and given the store, so a CarShop can record the car in use without finding a manager.
void ShopManager::ActiveCarImage(engine::PreferenceStore& store, int carID) { store.setInt(ProgressKeys::CAR_ID, carID); }

void ShopManager::ShowGold() {
    if (auto* t = goldText.get()) t->text = std::to_string(coinHave);
}

void ShopManager::Refuse(const std::string& why) {
    engine::log::info("shop refused: " + why);
    if (auto* sound = refusalSound.get()) sound->play();
    engine::ui::TextLabel* label = notice.get();
    if (!label) return;
    label->text = why;
    // A fade left from an earlier refusal would go on dimming the new text, so it is stopped
    // before alpha returns to 1. The text then stays for 1.5 seconds and fades over 0.4.
    engine::tweens().killAll(*label);
    label->color.a = 1;
    engine::tweens().alpha(*label, 0, 0.4f).delay(kNoticeSeconds);
}

void ShopManager::StoreRecord() { world().preferences().setString(TagsAndKeys::CAR_DATA, listCarData.ToJson()); }

// On true, the record has at least as many entries as there are sprites, which onStart relies on
// when it indexes by sprite. With 5 stored entries and 7 cars, ids 5 and 6 are added and saved; a
// record longer than the catalogue is left as it is.
bool ShopManager::LoadRecord() {
    const std::string text = world().preferences().getString(TagsAndKeys::CAR_DATA);
    if (text.empty()) return false;
    std::string why;
    auto record = ListCarData::FromJson(text, &why);
    if (!record) {
        // Kept aside whole so nothing the player owned is lost; the shop starts as on first use.
        world().preferences().setString(kCorruptCarData, text);
        engine::log::error(std::string("the stored car record (") + TagsAndKeys::CAR_DATA + ") cannot be read: " +
                           why + "; it is kept under " + kCorruptCarData + " and the shop starts afresh");
        return false;
    }
    listCarData = std::move(*record);
    const size_t cars = carsSprite ? carsSprite->carSprites.size() : 0;
    if (listCarData.listCarData.size() < cars) {
        // The catalogue grew: what was stored stays, the new cars come not owned.
        for (size_t i = listCarData.listCarData.size(); i < cars; ++i)
            listCarData.listCarData.push_back({static_cast<int>(i), false, false});
        StoreRecord();
    }
    return true;
}

// There is one triangle and one ring for the whole shop, moved from card to card by changing their
// parent. The enlarged picture belongs to the card, so ActiveCar has to set the previous card's
// scale back to 1.
void ShopManager::MarkInUse(CarShop& card) {
    if (auto* image = card._image.get()) {
        const float s = scaleCarPickedAmount;
        image->transform().setLocalScale({s, s, s});
    }
    if (auto* triangle = triangleSelect.get()) {
        triangle->transform().setParent(&card.transform());
        if (auto* at = card.trianglePos.get()) triangle->transform().setPosition(at->position());
    }
    if (auto* ring = ringPickedCar.get()) {
        if (!ring->activeSelf()) ring->setActive(true);
        ring->transform().setParent(&card.transform());
        ring->transform().setLocalPosition(carPlace(card));
        ring->transform().setLocalRotation(0);
    }
}

void ShopManager::onStart() {
    // Stops before any card is built, but onCreate has already registered the manager, so of()
    // still finds it and its catalogue.
    if (!renderCarShop || !carsSprite) return;
    coinHave = static_cast<int>(world().preferences().getInt(TagsAndKeys::COIN_SAVE));
    ShowGold();
    const bool loaded = LoadRecord();
    // The loop appends an entry per car when nothing was loaded, so it must begin with an empty
    // list.
    if (!loaded) listCarData.listCarData.clear();
    const auto& sprites = carsSprite->carSprites;
    for (size_t i = 0; i < sprites.size(); ++i) {
        engine::GameObject& go = engine::instantiate(carShopTemplate, _content.get());
        CarShop* card = go.getComponentInChildren<CarShop>(true);
        if (!card) {
            engine::log::error("the car card template has no CarShop");
            return;
        }
        const std::string& name = sprites[i].name;
        if (auto* image = card->_image.get()) image->sprite = sprites[i];
        card->price = carsSprite->PriceOf(name).value_or(0);
        if (auto* t = card->carPriceText.get()) t->text = std::to_string(card->price);
        if (loaded) {
            const CarData& e = listCarData.listCarData[i];
            // Set before setIsActive, whose refresh stores the id of an active card; the other way
            // round, the default 0 would be stored as the car in use.
            card->id = e.id;
            card->setIsActive(e.isActive);
            if (e.isActive) carIsActive = card;
            card->setIsOwn(e.isOwn);
        } else {
            card->id = static_cast<int>(i);
            card->setIsActive(false);
            card->setIsOwn(false);
            // On first use the player gets car 0 free, owned and in use.
            if (i == 0) {
                card->setIsOwn(true);
                card->setIsActive(true);
                carIsActive = card;
            }
            // Comes after the flags are set, because the entry copies them from the card.
            listCarData.listCarData.push_back({card->id, card->isOwn(), card->isActive()});
            StoreRecord();
        }
        // The three tests are independent, so car 0 gets a second effect if its name also begins
        // with "car6" or "car7".
        if (startsWith(name, "car6")) addEffect(carsSprite->sixCarEfx, *card);
        if (startsWith(name, "car7")) addEffect(carsSprite->sevenCarEfx, *card);
        if (i == 0) addEffect(carsSprite->firstCarEfx, *card);
        // Appended in sprite order, so l_carShop[i] is the card of carSprites[i]; ActiveCar and
        // RandomCars depend on this.
        l_carShop.emplace_back(card);
    }
    if (CarShop* active = carIsActive.get()) {
        MarkInUse(*active);
        // A hundred times the default scrollSpeed, so the row opens practically in place: 3600
        // units take about 0.018 seconds instead of 1.8.
        if (auto* snap = scrollSnap.get()) snap->SetPosAt(active->id, 200000);
    }
}

void ShopManager::BuyCar(CarShop& car) {
    // Even when it refuses, spend has just reloaded coinHave, so the shortfall is current: a price
    // of 300 with 120 stored reports 180 more needed.
    if (!spend(car.price)) return Refuse("NOT ENOUGH COINS: " + std::to_string(car.price - coinHave) + " MORE NEEDED");
    if (particle_smokeBuyingCar) engine::instantiate(particle_smokeBuyingCar, car.transform().position(), 0, &car.transform());
    ActiveCar(car.id);
    if (SoundManager* s = SoundManager::of(gameObject().world())) s->PlayBuyingSound();
}

void ShopManager::SelectCar(CarShop& car) { ActiveCar(car.id); }

// Makes the car owned as well as in use, which is how BuyCar and RandomCars hand one over. Payment
// is the caller's concern, and must be settled there.
void ShopManager::ActiveCar(int carID) {
    if (carID < 0 || carID >= static_cast<int>(l_carShop.size()) || !l_carShop[carID]) {
        engine::log::error("ActiveCar: no car card " + std::to_string(carID));
        return;
    }
    CarShop& card = *l_carShop[carID];
    card.setIsOwn(true);
    card.setIsActive(true);
    CarShop* previous = carIsActive.get();
    // Choosing the car already in use must not reach this block, which would switch off the card
    // just activated.
    if (previous && previous != &card) {
        if (auto* image = previous->_image.get()) {
            image->transform().setLocalScale({1, 1, 1});
            engine::log::info(previous->gameObject().name() + " " + scaleText(image->transform().localScale()));
        }
        // Turning a card off does not write the stored car id, so doing this after activating the
        // new card leaves the new id in place.
        previous->setIsActive(false);
        if (previous->id >= 0 && previous->id < static_cast<int>(listCarData.listCarData.size()))
            listCarData.listCarData[previous->id].isActive = false;
    }
    carIsActive = &card;
    ActiveCarImage(world().preferences(), carID);
    if (carID < static_cast<int>(listCarData.listCarData.size())) {
        listCarData.listCarData[carID].isOwn = true;
        listCarData.listCarData[carID].isActive = true;
    }
    // Saved once both entries are changed, so this switch is not stored halfway with the old and
    // new car both in use.
    StoreRecord();
    MarkInUse(card);
    SetScrollPosAt(carID);
    if (SoundManager* s = SoundManager::of(gameObject().world())) s->PlaySelectSound();
}

bool ShopManager::RandomCars(engine::ui::Image* rewardImage) {
    std::vector<int> free;
    // Collects indexes, not cards: with cars 0 and 2 owned out of five, free is {1, 3, 4} and the
    // draw picks a position in that list.
    for (size_t i = 0; i < l_carShop.size(); ++i)
        if (l_carShop[i] && !l_carShop[i]->isOwn()) free.push_back(static_cast<int>(i));
    // Has to come before the draw, since an empty list has no element to pick.
    if (free.empty()) return false;
    const int pick = free[world().random().range(static_cast<int>(free.size()))];
    if (rewardImage && carsSprite && pick < static_cast<int>(carsSprite->carSprites.size()))
        rewardImage->sprite = carsSprite->carSprites[pick];
    // The gift goes through the normal switch, so it also replaces the car in use, is saved and
    // scrolls into view.
    ActiveCar(pick);
    return true;
}

void ShopManager::RandomCarsInShop() {
    coinHave = static_cast<int>(world().preferences().getInt(TagsAndKeys::COIN_SAVE));
    if (coinHave < priceRandom) {
        ShowGold();
        return Refuse("NOT ENOUGH COINS: " + std::to_string(priceRandom - coinHave) + " MORE NEEDED");
    }
    // Tried before charging, so a player who owns each car is refused at no cost. An earlier
    // refusal covers the balance: 40 coins against a price of 100 reports 60 more needed.
    if (!RandomCars(nullptr)) return Refuse("YOU HAVE EVERY CAR");
    if (SoundManager* s = SoundManager::of(gameObject().world())) s->PlayBuyingSound();
    spend(priceRandom);
}

bool ShopManager::spend(int price) {
    // The balance as stored now (another copy may have added to it), and the price taken off it
    // there rather than a total written over it.
    engine::PreferenceStore& store = world().preferences();
    coinHave = static_cast<int>(store.getInt(TagsAndKeys::COIN_SAVE));
    // A balance equal to the price is enough and leaves 0. On refusal the label is still redrawn,
    // because coinHave was just reloaded.
    if (coinHave < price) {
        ShowGold();
        return false;
    }
    // Adds the negative price and keeps the resulting total: 250 stored and a price of 100 give
    // 150.
    coinHave = static_cast<int>(store.addInt(TagsAndKeys::COIN_SAVE, -price));
    ShowGold();
    return true;
}

void ShopManager::SetScrollPosAt(int index) {
    // Speed 0 selects the default scrollSpeed, so the move is visible. For index 3 the content
    // heads for x = 370 - 360 x 3 = -710.
    if (auto* snap = scrollSnap.get()) snap->SetPosAt(index, 0);
}
