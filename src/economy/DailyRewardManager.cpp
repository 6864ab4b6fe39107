/*
 * Decides when the menu starts whether a reward is due, and carries out the claim. Progress lives
 * in the preference store as the last claim's date and a count of days claimed in the cycle; the
 * count is also the index of the next reward, with 5 standing for 0. onStart fills rewards, which
 * GetReward then indexes, so it has to run before a claim can pay.
 */
#include "economy/DailyRewardManager.h"

#include <string>

#include "common/TagsAndKeys.h"
#include "economy/ShopManager.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "common/ProgressKeys.h"
#include "engine/World.h"

engine::CalendarDate DailyRewardManager::LastClaim() const {
    const std::string text = world().preferences().getString(TagsAndKeys::DAILY_REWARD);
    if (text.empty()) return engine::CalendarDate::earliest();
    if (auto date = engine::CalendarDate::parse(text)) return *date;
    // Unreadable (a hand-edited store, another text form): offering the reward is the lesser harm.
    engine::log::warning(std::string("the stored date of the last daily reward (") + TagsAndKeys::DAILY_REWARD +
                         " = \"" + text + "\") cannot be read; the reward is offered");
    return engine::CalendarDate::earliest();
}

void DailyRewardManager::onStart() {
    engine::log::info("tutorial = " + std::to_string(world().preferences().getInt(ProgressKeys::TUTORIAL_LOADED)));
    // The key's presence is tested, not its value, so a stored 0 also lets the reward appear.
    if (!world().preferences().hasKey(ProgressKeys::TUTORIAL_LOADED)) return;
    rewards.clear();
    if (engine::Transform* contain = rewardContain.get())
        for (engine::Transform* child : contain->children())
            if (DailyRewardDay* r = child->gameObject().getComponent<DailyRewardDay>()) rewards.emplace_back(r);
    const int d = static_cast<int>(world().preferences().getInt(TagsAndKeys::DAILY_REWARD_DAY));
    // A count of 3 ticks rewards 0 to 2 and leaves 3 as the next. A count of 5 means the cycle is
    // complete, so nothing is ticked and the next is 0.
    if (d != kCycleDays)
        for (int i = 0; i < d && i < static_cast<int>(rewards.size()); ++i)
            if (DailyRewardDay* r = rewards[i].get()) r->setIsReceived(true);
    const engine::CalendarDate today = engine::CalendarDate::today();
    const auto& putOff = DailyRewardPutOff::of(gameObject().world()).day;
    // The date must be strictly earlier than today, so a claim made today blocks the offer, as
    // does a stored date that lies ahead of the clock. The earliest date from LastClaim passes
    // this test, so a first claim is offered.
    if (LastClaim() < today && !(putOff && *putOff == today)) {
        if (auto* panel = rewardPanel.get()) panel->setActive(true);
        const int next = d == kCycleDays ? 0 : d;
        if (next >= 0 && next < static_cast<int>(rewards.size()))
            if (DailyRewardDay* r = rewards[next].get()) r->setIsToday(true);
    } else if (auto* b = buttonGetReward.get()) {
        b->interactable = false;
    }
}

DailyRewardPutOff& DailyRewardPutOff::of(engine::World& world) { return world.service<DailyRewardPutOff>(); }

void DailyRewardManager::PutOff() {
    DailyRewardPutOff::of(gameObject().world()).day = engine::CalendarDate::today();
    if (auto* panel = rewardPanel.get()) panel->setActive(false);
}

void DailyRewardManager::GetReward() {
    world().preferences().setString(TagsAndKeys::DAILY_REWARD, engine::CalendarDate::today().text());
    int b = static_cast<int>(world().preferences().getInt(TagsAndKeys::DAILY_REWARD_DAY));
    // Same wrap as in onStart, so the reward paid is the one that was marked as today's.
    if (b == kCycleDays) b = 0;
    if (!rewards.empty() && (b < 0 || b >= static_cast<int>(rewards.size()))) {
        // A stored day outside the cycle cannot name a reward; start the cycle again.
        engine::log::warning("daily reward day " + std::to_string(b) + " is outside the cycle; day 1 is granted");
        b = 0;
    }
    if (!rewards.empty())
        if (DailyRewardDay* r = rewards[b].get()) {
            r->setIsToday(false);
            // Must precede the day's own GetReward, which returns without paying while the day is
            // not received.
            r->setIsReceived(true);
            r->GetReward();
        }
    // Turned off at once because HidePanel leaves the panel up for another 0.2 seconds, when a
    // second press would advance the cycle again.
    if (auto* button = buttonGetReward.get()) button->interactable = false;
    // Claiming index 4 stores 5, which the next claim wraps to 0; that claim then stores 1.
    world().preferences().setInt(TagsAndKeys::DAILY_REWARD_DAY, b + 1);
    startRoutine(HidePanel());
    if (ShopManager* shop = ShopManager::of(gameObject().world())) {
        // The day added its coins to the store only, so the shop's copy is read again before it is
        // shown.
        shop->coinHave = static_cast<int>(world().preferences().getInt(TagsAndKeys::COIN_SAVE));
        shop->ShowGold();
    }
}

engine::Routine DailyRewardManager::HidePanel() {
    co_await engine::Wait(0.2f);
    if (auto* panel = rewardPanel.get()) panel->setActive(false);
}
