// The daily reward over calendar dates (the calendar pinned by the test): when the panel opens,
// which days carry ticks, what a claim grants and stores, and the cycle of five days.
#include "ShopTestWorld.h"

#include "common/TagsAndKeys.h"
#include "common/ProgressKeys.h"

namespace {

using DailyReward = ShopTestWorld;

// Looks the manager up at each call, so a test gets the one present after its latest open(). The
// result is not checked for null, so the shop scene must be loaded first.
DailyRewardManager& manager() { return *engine::World::current().findObjectOfType<DailyRewardManager>(); }

TEST_F(DailyReward, OpensOncePerDateAndGrantsTheNextDayOfTheCycle) {
    // storedDay is the last day claimed. With 3 stored yesterday, three cards are ticked and a
    // claim gives day 4; with 5 stored, the cycle starts over with no ticks and day 1. Missed
    // dates do not reset it: 2 stored in December still leads to day 3 in March. A date before the
    // stored one offers nothing.
    struct Case {
        const char* name;
        const char* storedDate;  // nullptr: none stored
        int storedDay;
        const char* today;
        bool panel;
        int ticks;     // days ticked when the menu opens
        int claimDay;  // day granted by a claim (1..5), 0: no claim offered
    } cases[] = {
        {"first claim", nullptr, 0, "2024-12-17", true, 0, 1},
        {"same day again", "12/17/2024 00:00:00", 1, "2024-12-17", false, 1, 0},
        {"next day, day 3 stored", "12/17/2024 00:00:00", 3, "2024-12-18", true, 3, 4},
        {"car day", "12/17/2024 00:00:00", 4, "2024-12-18", true, 4, 5},
        {"days missed", "12/17/2024 00:00:00", 2, "2025-03-01", true, 2, 3},
        {"after the fifth day", "12/20/2024 00:00:00", 5, "2024-12-21", true, 0, 1},
        {"clock turned back", "12/20/2024 00:00:00", 2, "2024-12-19", false, 2, 0},
        {"unreadable date", "20.12.2024", 1, "2024-12-19", true, 1, 2},
    };
    // The cases share one world and one store, so each writes the date, day and coins it depends
    // on before the scene is loaded again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Without this key the manager makes no reward cards, as the next test shows.
        data.store().setInt(ProgressKeys::TUTORIAL_LOADED, 1);
        data.store().setInt(TagsAndKeys::COIN_SAVE, 120);
        data.store().setString(TagsAndKeys::DAILY_REWARD, c.storedDate ? c.storedDate : "");
        data.store().setInt(TagsAndKeys::DAILY_REWARD_DAY, c.storedDay);
        today(c.today);
        open(6);
        DailyRewardManager& m = manager();
        // Stops the test here on a wrong count, because the loop below indexes five cards.
        ASSERT_EQ(m.rewards.size(), 5u);
        EXPECT_EQ(rewardPanel->activeSelf(), c.panel);
        // d counts from 0 and days from 1: with ticks 3 and claimDay 4, the cards at 0 to 2 are
        // ticked and the one at 3 is marked as today's.
        for (int d = 0; d < 5; ++d) {
            EXPECT_EQ(m.rewards[d]->isReceived(), d < c.ticks) << "day " << d + 1;
            EXPECT_EQ(m.rewards[d]->receivedIcon->activeSelf(), d < c.ticks) << "day " << d + 1;
            // Today's card is the one a claim gives.
            EXPECT_EQ(m.rewards[d]->todayMark->activeSelf(), d + 1 == c.claimDay) << "day " << d + 1;
        }
        EXPECT_EQ(m.buttonGetReward->interactable, c.panel);
        bool warned = false;
        for (auto& line : log.lines()) warned |= line.level == engine::LogLevel::Warning;
        // A date that cannot be read is warned about but does not lose the cycle: the panel opens
        // and the stored day 1 still leads to day 2.
        EXPECT_EQ(warned, std::string(c.name) == "unreadable date");
        if (!c.claimDay) continue;

        DailyRewardDay& granted = *m.rewards[c.claimDay - 1];
        // Counted before the click, so that the car day can be told by one more owned car,
        // whichever car it was.
        const int ownedBefore = static_cast<int>(std::count_if(
            ShopManager::of(world)->l_carShop.begin(), ShopManager::of(world)->l_carShop.end(),
            [](auto& card) { return card->isOwn(); }));
        m.buttonGetReward->click();
        EXPECT_TRUE(granted.isReceived());
        EXPECT_FALSE(granted.todayMark->activeSelf()) << "claimed, it is no longer today's to take";
        EXPECT_FALSE(m.buttonGetReward->interactable);
        EXPECT_EQ(data.store().getInt(TagsAndKeys::DAILY_REWARD_DAY), c.claimDay);
        const std::string iso = c.today;
        // Turns the pinned date into the stored form, month first: 2024-12-18 becomes 12/18/2024
        // 00:00:00.
        const std::string text = iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4) + " 00:00:00";
        EXPECT_EQ(data.store().getString(TagsAndKeys::DAILY_REWARD), text);
        // The car day pays no coins, so 120 stays 120; the other days add their rewardValue. The
        // store, the shop's own balance and the text on screen must all agree.
        const int coins = granted.randomCarDay ? 120 : 120 + granted.rewardValue;
        EXPECT_EQ(data.store().getInt(TagsAndKeys::COIN_SAVE), coins);
        EXPECT_EQ(ShopManager::of(world)->coinHave, coins);
        EXPECT_EQ(ShopManager::of(world)->goldText->text, std::to_string(coins));
        const int ownedAfter = static_cast<int>(std::count_if(
            ShopManager::of(world)->l_carShop.begin(), ShopManager::of(world)->l_carShop.end(),
            [](auto& card) { return card->isOwn(); }));
        EXPECT_EQ(ownedAfter, ownedBefore + (granted.randomCarDay ? 1 : 0));
        // The panel stays up for a moment after a claim: still shown after 0.1 seconds, gone by
        // 0.25.
        driver.runSeconds(0.1f);
        EXPECT_TRUE(rewardPanel->activeSelf());
        driver.runSeconds(0.15f);
        EXPECT_FALSE(rewardPanel->activeSelf());
    }
}

// The store has no TUTORIAL_LOADED here, so no cards are made and the panel stays shut, although
// no reward was ever claimed.
TEST_F(DailyReward, NothingBeforeTheLevelSceneWasOpened) {
    today("2024-12-17");
    open(3);
    EXPECT_TRUE(manager().rewards.empty());
    EXPECT_FALSE(rewardPanel->activeSelf());
}

TEST_F(DailyReward, CarDayWithEveryCarOwnedIsCountedAndGrantsNothing) {
    data.store().setInt(ProgressKeys::TUTORIAL_LOADED, 1);
    data.store().setInt(TagsAndKeys::COIN_SAVE, 10);
    data.store().setInt(TagsAndKeys::DAILY_REWARD_DAY, 4);
    // Both cars of the two-car catalogue are owned and car 1 is in use. Day 4 is stored, so the
    // claim falls on day 5, the car day, with no car left to give.
    data.store().setString(TagsAndKeys::CAR_DATA,
                           R"({"listCarData":[{"id":0,"isOwn":true,"isActive":false},{"id":1,"isOwn":true,"isActive":true}]})");
    today("2024-12-17");
    open(2);
    DailyRewardManager& m = manager();
    ASSERT_TRUE(m.rewards[4]->randomCarDay);
    m.buttonGetReward->click();
    EXPECT_TRUE(m.rewards[4]->isReceived());
    // The day is stored as claimed all the same, so the cycle can go on to day 1 and does not
    // stick at the car day. Coins and the car in use stay as they were.
    EXPECT_EQ(data.store().getInt(TagsAndKeys::DAILY_REWARD_DAY), 5);
    EXPECT_EQ(data.store().getInt(TagsAndKeys::COIN_SAVE), 10);
    EXPECT_EQ(data.store().getInt(ProgressKeys::CAR_ID), 1);
}

// LATER puts the reward off for the day: the menu opened again (the levels button, home from a
// run: the scene loaded again in the same world) does not bring it back, claimed or put off; the
// next day it opens again.
TEST_F(DailyReward, PutOffOrClaimedItStaysClosedWhenTheMenuOpensAgainThatDay) {
    data.store().setInt(ProgressKeys::TUTORIAL_LOADED, 1);
    // Day 1 was claimed the day before, so the panel is due when the menu first opens.
    data.store().setString(TagsAndKeys::DAILY_REWARD, "12/16/2024 00:00:00");
    data.store().setInt(TagsAndKeys::DAILY_REWARD_DAY, 1);
    today("2024-12-17");
    open(6);
    ASSERT_TRUE(rewardPanel->activeSelf());
    world.find("LaterButton")->getComponent<engine::ui::Button>()->click();
    EXPECT_FALSE(rewardPanel->activeSelf());
    open(6);
    EXPECT_FALSE(rewardPanel->activeSelf()) << "put off today: not back";

    today("2024-12-18");
    open(6);
    ASSERT_TRUE(rewardPanel->activeSelf()) << "a new day offers it again";
    manager().buttonGetReward->click();
    // Half a second is longer than the panel's closing delay, so it is shut before the menu opens
    // again.
    driver.runSeconds(0.5f);
    EXPECT_FALSE(rewardPanel->activeSelf());
    open(6);
    EXPECT_FALSE(rewardPanel->activeSelf()) << "claimed today: not back";
}

}  // namespace
