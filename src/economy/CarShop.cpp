/*
 * Keeps a shop card's buttons and lock in step with its two flags and passes presses on to the
 * ShopManager of its world, which changes coins and record.
 */
#include "economy/CarShop.h"

#include "common/TagsAndKeys.h"
#include "economy/ShopManager.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"

void CarShop::setIsOwn(bool v) {
    isOwn_ = v;
    Refresh();
}

void CarShop::setIsActive(bool v) {
    isActive_ = v;
    Refresh();
}

void CarShop::Refresh() {
    auto show = [](auto& ref, bool on) {
        if (auto* c = ref.get()) c->gameObject().setActive(on);
    };
    show(b_buy, !isActive_ && !isOwn_);
    show(b_select, !isActive_ && isOwn_);
    show(lockImage, !isActive_ && !isOwn_);
    // Writes to the store on each refresh of an active card, so id must be set before
    // setIsActive(true).
    if (isActive_) ShopManager::ActiveCarImage(world().preferences(), id);
}

void CarShop::BuyCar() {
    if (ShopManager* shop = ShopManager::of(gameObject().world())) shop->BuyCar(*this);
}

void CarShop::SelectCar() {
    if (ShopManager* shop = ShopManager::of(gameObject().world())) shop->SelectCar(*this);
}

void CarShop::ButtonActiveCar() { setIsActive(true); }
