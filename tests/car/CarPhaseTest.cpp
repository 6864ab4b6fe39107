// The car's phase: the transition table's rules, and the phase a real attach, swing, release,
// crash and revive leave.
#include <gtest/gtest.h>

#include "car/CarPhase.h"
#include "car/CarRig.h"

using car_test::CarRig;
using engine::Vector2;

TEST(CarPhase, TheTableKeepsCrashedAndFinishedAndEndsAnExitOnlyFromExiting) {
    struct Case {
        CarPhase from;
        CarEvent event;
        CarPhase to;
    } cases[] = {
        {CarPhase::driving, CarEvent::attached, CarPhase::attached},
        {CarPhase::attached, CarEvent::swung, CarPhase::swinging},
        {CarPhase::swinging, CarEvent::releasedOntoExit, CarPhase::exiting},
        {CarPhase::swinging, CarEvent::releasedFree, CarPhase::driving},
        {CarPhase::exiting, CarEvent::exitEnded, CarPhase::driving},
        {CarPhase::attached, CarEvent::exitEnded, CarPhase::attached},
        {CarPhase::exiting, CarEvent::attached, CarPhase::attached},
        {CarPhase::swinging, CarEvent::crashed, CarPhase::crashed},
        {CarPhase::crashed, CarEvent::attached, CarPhase::crashed},
        {CarPhase::crashed, CarEvent::runWon, CarPhase::crashed},
        {CarPhase::crashed, CarEvent::revived, CarPhase::recovering},
        {CarPhase::crashed, CarEvent::recovered, CarPhase::crashed},
        {CarPhase::recovering, CarEvent::attached, CarPhase::recovering},
        {CarPhase::recovering, CarEvent::runWon, CarPhase::recovering},
        {CarPhase::recovering, CarEvent::crashed, CarPhase::crashed},
        {CarPhase::recovering, CarEvent::recovered, CarPhase::driving},
        {CarPhase::driving, CarEvent::recovered, CarPhase::driving},
        {CarPhase::exiting, CarEvent::runWon, CarPhase::finished},
        {CarPhase::finished, CarEvent::attached, CarPhase::finished},
        {CarPhase::finished, CarEvent::revived, CarPhase::finished},
        {CarPhase::finished, CarEvent::crashed, CarPhase::crashed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextCarPhase(c.from, c.event), c.to)
            << carPhaseName(c.from) << " + event " << static_cast<int>(c.event);
}

class CarPhaseTest : public car_test::CarTest {};

TEST_F(CarPhaseTest, FollowsTheCarThroughABendACrashAndARevive) {
    // "line,left,...": the bend's pivot is (-2.704, 11.853); the car comes up at x = 0.
    CarRig rig("line,left,line,line");
    EXPECT_EQ(rig.car->phase(), CarPhase::driving);
    rig.place({0, 11.9f}, {0, 7});
    rig.car->SetDriftPoint(&rig.anchor());
    rig.car->OnTouchDrift();
    EXPECT_EQ(rig.car->phase(), CarPhase::attached);
    rig.car->OnDragDrift();
    EXPECT_EQ(rig.car->phase(), CarPhase::swinging);
    // Heading along the exit (left): within the gate, the exit routine steers the car.
    rig.body().setVelocity({-7, 0});
    rig.car->OnEndDragDrift();
    EXPECT_EQ(rig.car->phase(), CarPhase::exiting);
    EXPECT_FALSE(rig.car->tether().tied());
    rig.car->ResetVelocity();  // a speed-up run's first piece ends the exit steering
    rig.car->GoThroughSection({-9, 14.557f});
    EXPECT_EQ(rig.car->phase(), CarPhase::driving);
    rig.car->CarCrashed();
    EXPECT_EQ(rig.car->phase(), CarPhase::crashed);
    EXPECT_TRUE(rig.car->endGame());
    rig.car->RevivePlayer();
    // Put back, it takes no input for half a second, then drives (waiting for its start).
    EXPECT_EQ(rig.car->phase(), CarPhase::recovering);
    EXPECT_TRUE(rig.car->endGame());
    rig.frames(29);
    EXPECT_EQ(rig.car->phase(), CarPhase::recovering);
    rig.frames(2);
    EXPECT_EQ(rig.car->phase(), CarPhase::driving);
    EXPECT_FALSE(rig.car->endGame());
}
