/*
 * Shows a reward as received and pays it, either as a random car or as coins added to the stored
 * balance. setIsRecieved(true) must come before GetReward, which otherwise pays nothing.
 */
#include "economy/MyReward.h"

#include "common/StringClass.h"
#include "economy/ShopManager.h"
#include "engine/PreferenceStore.h"

void MyReward::setIsRecieved(bool v) {
    isRecieved_ = v;
    if (auto* image = _image.get()) image->sprite = spriteActiveReward;
    if (auto* tick = recievedIcon.get()) tick->setActive(v);
}

void MyReward::GetReward() {
    if (!isRecieved_) return;
    if (randomCarDay) {
        if (ShopManager* shop = ShopManager::instance.get()) shop->RandomCars(nullptr);
        return;
    }
    auto& store = engine::PreferenceStore::get();
    store.addInt(StringClass::COIN_SAVE, rewardValue);
}
