/*
 * Shows a day's state and pays its reward. Coins go straight to the stored balance, so a
 * ShopManager's coinHave is stale until its owner reloads it, as DailyRewardManager::GetReward
 * does.
 */
#include "economy/DailyRewardDay.h"

#include "common/TagsAndKeys.h"
#include "economy/ShopManager.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"

void DailyRewardDay::setIsReceived(bool v) {
    isReceived_ = v;
    if (auto* image = _image.get()) image->sprite = spriteActiveReward;
    if (auto* tick = receivedIcon.get()) tick->setActive(v);
}

void DailyRewardDay::setIsToday(bool v) {
    if (auto* mark = todayMark.get()) mark->setActive(v);
}

void DailyRewardDay::GetReward() {
    // setIsReceived(true) must come first, or nothing is paid.
    if (!isReceived_) return;
    if (randomCarDay) {
        if (ShopManager* shop = ShopManager::of(gameObject().world())) shop->RandomCars(nullptr);
        return;
    }
    auto& store = world().preferences();
    store.addInt(TagsAndKeys::COIN_SAVE, rewardValue);
}
