// The progress bar: its easing toward the song's share, the star slots and their lighting.
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "run/GameManagerTestScene.h"

namespace {

class RunPowerBarTest : public RunScene {
protected:
    void SetUp() override { open(); }
    float markerX() { return bar()->car->anchoredPosition().x; }
    float fill() { return bar()->powerBar->fillAmount(); }
};

TEST_F(RunPowerBarTest, StandsStillUntilTheFirstProgress) {
    seconds(1);
    EXPECT_FALSE(bar()->moving);
    EXPECT_EQ(markerX(), 0.0f);
    EXPECT_EQ(fill(), 0.0f);
}

TEST_F(RunPowerBarTest, MarkerAndFillCoverAbout92PercentInASecond) {
    bar()->SetRunPowerBar(0.5f);
    EXPECT_EQ(bar()->carPosTarget, 300.0f);  // half of the 600 wide track
    seconds(1);
    EXPECT_NEAR(markerX(), 300 * 0.922f, 1.0f);
    EXPECT_NEAR(fill(), 0.5f * 0.922f, 0.003f);
    // Paused, nothing moves.
    engine::Time::setTimeScale(0);
    const float x = markerX();
    seconds(1);
    EXPECT_EQ(markerX(), x);
}

TEST_F(RunPowerBarTest, StarSlotsPlaceAndLight) {
    bar()->SetStarPosition(0, 1);
    bar()->SetStarPosition(1, 0);
    EXPECT_EQ(bar()->stars[0]->transform().localPosition().x, 0.0f);
    EXPECT_EQ(bar()->stars[1]->transform().localPosition().x, -300.0f);
    EXPECT_TRUE(bar()->stars[1]->gameObject().activeSelf());

    bar()->SetStarGet(2, 2);
    EXPECT_TRUE(log.contains("star 2"));
    // The next free slot moves on at once; the slot lights 2 s later.
    EXPECT_EQ(bar()->GetNextStarTransform(), &bar()->stars[2]->transform());
    seconds(1.9f);
    EXPECT_EQ(bar()->stars[1]->sprite.name, "starOff");
    seconds(0.2f);
    EXPECT_EQ(bar()->stars[1]->sprite.name, "starOn");
    EXPECT_EQ(bar()->stars[0]->sprite.name, "starOff");

    bar()->SetStarGet(3, 0);
    EXPECT_EQ(bar()->GetNextStarTransform(), nullptr);  // every slot taken
    // A star beyond the slots is refused with an error, not a crash.
    bar()->SetStarGet(4, 0);
    EXPECT_EQ(bar()->starGet, 3);
}

TEST_F(RunPowerBarTest, StarsThatKeepComingTakeTheSlotsAgainOneAtTheBarsEnd) {
    bar()->reuseSlots = true;
    for (int i = 0; i < 3; ++i) bar()->SetStarPosition(i, static_cast<float>(i + 1) / 3);
    for (int star = 1; star <= 3; ++star) bar()->SetStarGet(star, 0);
    // The fourth goes to the first slot, which waits alone, unlit, at the end once the third has landed.
    EXPECT_EQ(bar()->GetNextStarTransform(), &bar()->stars[0]->transform());
    bar()->ShowOnlySlot(bar()->slotOf(4), 0.5f);
    seconds(0.4f);
    EXPECT_TRUE(bar()->stars[2]->gameObject().activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(bar()->stars[0]->gameObject().activeSelf());
    EXPECT_FALSE(bar()->stars[1]->gameObject().activeSelf());
    EXPECT_FALSE(bar()->stars[2]->gameObject().activeSelf());
    EXPECT_EQ(bar()->stars[0]->transform().localPosition().x, 0.0f);
    EXPECT_EQ(bar()->stars[0]->sprite.name, "starOff");
    bar()->SetStarGet(4, 0);
    seconds(0.1f);
    EXPECT_EQ(bar()->stars[0]->sprite.name, "starOn");
    EXPECT_EQ(bar()->slotOf(7), 0);
    EXPECT_EQ(bar()->slotOf(0), -1);
}

}  // namespace
