/*
 * Checks how the car holds, ties, swings, releases, centres, crashes and restarts, each on a short
 * road of its own. Where timing matters, a test presses, releases and runs frames; where one
 * decision matters, it places the car, sets up the tie or routine state by hand and calls that
 * single step, reading the body before another frame can change it. Tests that loop over a table
 * build a fresh rig for every row, because ties, passed anchors and speed live on in the car and
 * its world. Placing the car also marks it as started, so it comes before the press or the direct
 * call.
 */
#include <cmath>

#include "car/CarRig.h"
#include <map>

#include "TestDataFolder.h"
#include "engine/BoxCollider2D.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "run/GameManager.h"
#include "track/CheckPoint.h"
#include "track/LevelWays.h"
#include "track/Roundabout.h"

using car_test::CarRig;
using engine::Vector2;

namespace {
// "line,left,...": the first bend is centred at (0, 14.557); its pivot is (-2.704, 11.853).
const Vector2 kPivot{-2.704f, 11.853f};
}  // namespace

// The numbers expected below are worked from the base run speed of 7 units per second.
class PlayerMovementTest : public car_test::CarTest {};

TEST_F(PlayerMovementTest, HoldReachIsInclusiveAtFourAndTwoPointFour) {
    struct Case {
        DriftType type;
        float distance;
        bool tether;
    } cases[] = {{DriftType::normal, 4.0f, true},
                 {DriftType::normal, 4.01f, false},
                 {DriftType::roundAbout, 2.4f, true},
                 {DriftType::roundAbout, 2.41f, false}};
    // Both limits belong to the reach: a normal anchor is held at 4.0 but not at 4.01, a
    // roundabout anchor at 2.4 but not at 2.41.
    for (const Case& c : cases) {
        CarRig rig("line,left,line");
        DriftPoint& a = rig.anchor();
        a.type = c.type;
        // Straight below the pivot: the car has not drawn level, so nothing is tied either way.
        Vector2 pivot = a.transform().position().xy();
        rig.place({pivot.x, pivot.y - c.distance});
        rig.car->SetDriftPoint(&a);
        rig.press();
        rig.frames(2);
        EXPECT_EQ(rig.car->tetherLine()->enabled, c.tether) << c.distance;
        // A roundabout anchor ties as soon as it is in reach, so the row at 2.4 expects both the
        // line and the tie. A normal anchor also waits for the car to draw level, so the row at
        // 4.0 expects the line alone.
        EXPECT_EQ(rig.car->tether().tied(), c.type == DriftType::roundAbout && c.tether) << c.distance;
    }
}

TEST_F(PlayerMovementTest, NothingIsTiedBeforeTheStartAndTheReleaseStarts) {
    CarRig rig("line,left,line");
    // Set directly and not through place(), which would mark the car as started. The car stands
    // 0.5 above the pivot's level and about 2.75 from it, in reach and past the level, so the
    // missing start is all that holds the tie back.
    rig.carTransform().setPosition({kPivot.x + 2.704f, kPivot.y + 0.5f, -1});
    rig.car->SetDriftPoint(&rig.anchor());
    rig.press();
    rig.frames(3);
    EXPECT_FALSE(rig.car->tetherLine()->enabled);
    EXPECT_FALSE(rig.car->tether().tied());
    rig.release();
    rig.frames(1);
    EXPECT_TRUE(rig.car->isStarted);
    EXPECT_NEAR(rig.body().velocity().y, 7.0f, 1e-4f);
    EXPECT_FALSE(rig.body().isKinematic());
}

TEST_F(PlayerMovementTest, AttachWaitsForThePivotLevelThenTiesAtThatRadius) {
    CarRig rig("line,left,line");
    // One unit below the level the pivot is about 2.88 away, inside the reach of 4, so the line
    // can show while the tie still waits.
    rig.place({0, kPivot.y - 1.0f}, {0, 7});
    rig.press();
    rig.frames(2);  // the search finds the anchor in the first frame, the hold acts from the next
    EXPECT_TRUE(rig.car->tetherLine()->enabled);
    EXPECT_FALSE(rig.car->tether().tied());  // still below the pivot's level
    // At 7 units per second the last unit takes about 9 frames. The cap of 30 ends the loop if the
    // tie never comes, and the assertion after it then fails.
    int frames = 0;
    while (!rig.car->tether().tied() && frames++ < 30) rig.frames(1);
    ASSERT_TRUE(rig.car->tether().tied());
    EXPECT_GE(rig.carTransform().position().y, kPivot.y);
    // Tied on the first frame past the level: at most one physics step (0.02 s here) beyond it.
    EXPECT_LT(rig.carTransform().position().y, kPivot.y + 7.0f * 0.02f + 1e-3f);
    // The radius is the car's distance at the moment of tying. Even a full step of 0.14 past the
    // level makes it only about 2.708, within the tolerance.
    EXPECT_NEAR(rig.car->spring()->distance(), 2.704f, 0.01f);
    EXPECT_TRUE(rig.car->spring()->enabled);
    EXPECT_EQ(rig.car->tether().tiedTo().get(), &rig.anchor());
}

TEST_F(PlayerMovementTest, SwingRateGrowsWithRadius) {
    for (float r : {2.75f, 5.5f}) {
        CarRig rig("line,left,line");
        rig.place({kPivot.x + r, kPivot.y + 0.01f}, {0, 7});
        // Tied by hand because 5.5 is beyond the reach a press would need. The expected speeds are
        // 7.7 at radius 2.75 and 15.4 at 5.5; no frame runs after the swing step, so the body
        // holds just what that call set.
        rig.car->TetherForTest(rig.anchor(), true, false);
        rig.car->OnDragDrift();
        // Left bend: counter-clockwise around the pivot, so the car moves up, 1.1 x speed x r / 2.75.
        EXPECT_NEAR(rig.body().velocity().magnitude(), 1.1f * 7 * r / 2.75f, 1e-3f);
        EXPECT_GT(rig.body().velocity().y, 0);
        EXPECT_TRUE(rig.car->tether().swinging());
    }
}

TEST_F(PlayerMovementTest, ReleaseRightAfterAttachLeavesTheSpringTied) {
    CarRig rig("line,left,line");
    rig.place({0, kPivot.y + 0.05f}, {0, 7});
    rig.car->SetDriftPoint(&rig.anchor());
    rig.car->OnTouchDrift();
    ASSERT_TRUE(rig.car->tether().tied());
    // No swing step ran between the tie and this release. Such a release keeps the tie, the spring
    // and the heading up the road, where one that ends a swing would turn the car to the exit.
    rig.car->OnEndDragDrift();
    EXPECT_TRUE(rig.car->tether().tied());
    EXPECT_TRUE(rig.car->spring()->enabled);
    EXPECT_EQ(rig.car->carDirection, Vector2(0, 1));
}

TEST_F(PlayerMovementTest, ExitGateIsStrictAtSeventyFiveDegrees) {
    struct Case {
        float degrees;
        bool clockwise;
        bool steered;
    } cases[] = {{74.9f, false, true}, {75.001f, false, false}, {-74.9f, false, true},
                 {74.9f, true, true},  {75.001f, true, false},  {0.0f, true, true}};
    for (const Case& c : cases) {
        CarRig rig("line,left,line");
        const float rad = c.degrees / engine::kRad2Deg;
        Vector2 direct{-1, 0};
        // vecContinue at the given signed angle from the exit, on the side the gate multiplies in.
        float sign = c.clockwise ? 1.0f : -1.0f;
        // The exit points left, at 180 degrees. For 74.9 on a counter-clockwise bend the sign is
        // -1, so the car heads at 105.1 degrees, nearly straight up, and still has 74.9 to turn;
        // on a clockwise bend it heads at 254.9, the mirror image.
        Vector2 vc{std::cos(std::acos(-1.0f) + sign * rad), std::sin(std::acos(-1.0f) + sign * rad)};
        EXPECT_NEAR(PlayerMovement::AngleBetweenVector2(vc, direct) * sign, -c.degrees, 1e-3f);
        rig.place({-3, kPivot.y + 2.704f}, vc * 7.0f);
        rig.car->AfterDrift(direct, vc, !c.clockwise);
        // A running routine means the exit is steered. A car that still has more than 75 degrees
        // to turn is left alone, while one that has turned too far by 74.9 is steered like the
        // others.
        EXPECT_EQ(rig.car->afterDriftRoutine().running(), c.steered) << c.degrees << " cw " << c.clockwise;
    }
}

// A heading between two axes leaves by the one on its clockwise side, even when the other is
// nearer: 80 degrees lies 10 from up yet exits right, and 100 exits up. A heading exactly on an
// axis lies between none and takes the fallback, left.
TEST_F(PlayerMovementTest, RoundaboutExitFollowsTheReleaseHeading) {
    struct Case {
        float headingDegrees;  // counter-clockwise from right
        Vector2 exit;
    } cases[] = {{90, {-1, 0}},    // exactly along an axis: left
                 {80, {1, 0}},     // 10 degrees clockwise of up: right
                 {100, {0, 1}},    // just counter-clockwise of up: up
                 {-30, {0, -1}},   // below right: down
                 {190, {-1, 0}}};  // just past left: nothing matches, left
    for (const Case& c : cases) {
        CarRig rig("line,left,line");
        DriftPoint& a = rig.anchor();
        a.type = DriftType::roundAbout;
        float rad = c.headingDegrees / engine::kRad2Deg;
        rig.place({kPivot.x + 1, kPivot.y}, Vector2{std::cos(rad), std::sin(rad)} * 7.0f);
        rig.car->TetherForTest(a, false, true);
        rig.car->OnEndDragDrift();
        EXPECT_EQ(rig.car->carDirection, c.exit) << c.headingDegrees;
        // The release records the anchor as passed, which is what later releases from it are
        // judged by.
        EXPECT_EQ(rig.car->tether().passed().get(), &a);
    }
}

TEST_F(PlayerMovementTest, SecondReleaseFromTheSameAnchorRunsNoHooks) {
    CarRig rig("line,left,line");
    DriftPoint& a = rig.anchor();
    int ends = 0;
    a.endTouchAction += [&] { ++ends; };
    // Each round places and ties the car anew, so the two releases differ only in the anchor being
    // already passed at the second. The count therefore stays at 1, and the heading remains the
    // exit of the first.
    for (int i = 0; i < 2; ++i) {
        rig.place({kPivot.x + 2, kPivot.y + 2}, {-7, 0});
        rig.car->TetherForTest(a, false, true);
        rig.car->OnEndDragDrift();
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(rig.car->carDirection, Vector2(-1, 0));
}

TEST_F(PlayerMovementTest, CentringCorrectsLaterallyWithinThreeUnitsPerSecond) {
    struct Case {
        float offset;
        float vy;
    } cases[] = {{0.1f, -0.5f}, {-0.1f, 0.5f}, {2.0f, -3.0f}, {-2.0f, 3.0f}};
    for (const Case& c : cases) {
        // Travelling left on the straight after the bend, centre line y = 11.853 + 2.704.
        CarRig rig("line,left,line,line");
        const float lineY = kPivot.y + 2.704f;
        rig.place({-9, lineY + c.offset}, {-7, 0});
        rig.car->carDirection = {-1, 0};
        rig.car->wayPass = 0;
        // Clear the straight of coins so only the lateral step acts.
        rig.car->SearchingStraight();
        auto state = std::make_shared<DriftVelocityState>();
        state->direct = {-1, 0};
        // Past the routine's first step, where a pace toward a coin would be taken, so the speed
        // along the road must stay at 7.
        state->timer2 = 1;
        rig.car->CenterStepForTest(state);
        EXPECT_NEAR(rig.body().velocity().y, c.vy, 1e-4f) << c.offset;
        EXPECT_NEAR(rig.body().velocity().x, -7, 1e-4f);
    }
}

// The band at base speed runs from 3.5 to 10.5 and is measured on the length of the velocity, so
// (3, 4) counts as 5 and passes unchanged. A standing car stays at zero: it has no direction to be
// sped up in.
TEST_F(PlayerMovementTest, SpeedBandKeepsTheVelocityBetweenHalfAndOneAndAHalfSpeed) {
    struct Case {
        Vector2 in;
        float out;
    } cases[] = {{{0, 20}, 10.5f}, {{0, 10.5f}, 10.5f}, {{0, 2}, 3.5f}, {{0, 0}, 0}, {{3, 4}, 5}};
    for (const Case& c : cases) {
        CarRig rig("line");
        rig.place({0, 8}, c.in);
        rig.car->ApplySpeedBandForTest();
        EXPECT_NEAR(rig.body().velocity().magnitude(), c.out, 1e-4f) << c.in.y;
    }
}

TEST_F(PlayerMovementTest, SpeedUpRunTriplesThenRestoresTheSpeedAndDrawsTheCarToTheLine) {
    CarRig rig("line,line,line");
    rig.place({0.5f, 8}, {0, 7});
    rig.car->ResetVelocity();
    rig.car->GoThroughSection({0, 8});
    EXPECT_NEAR(rig.body().velocity().y, 21, 1e-4f);
    EXPECT_TRUE(rig.car->isThroughSpeed());
    rig.car->OnEatCoin(-1);  // an early coin inside the run starts no steering
    EXPECT_FALSE(rig.car->searchCoinGetCoin());
    // 0.5 units off the line at 1 unit per second: on it after 0.5 s (30 frames).
    rig.frames(29);
    // After 29 frames about 0.483 of the 0.5 units are covered. Two more frames would carry the
    // car beyond the line if the drift did not stop on it.
    EXPECT_GT(std::fabs(rig.carTransform().position().x), 1e-4f);
    rig.frames(2);
    EXPECT_NEAR(rig.carTransform().position().x, 0, 1e-5f);
    // The run speed is raised while the car is inside the run. Leaving must bring it to this new
    // speed, 7.056, and not to the 7 it had on entering.
    rig.speed() = 7 * 1.008f;
    rig.car->GoBeginSection();
    EXPECT_NEAR(rig.body().velocity().magnitude(), 7 * 1.008f, 1e-4f);
    EXPECT_FALSE(rig.car->isThroughSpeed());
}

TEST_F(PlayerMovementTest, OnlyAnEarlyCoinStartsCoinSteeringAndAgainRestartsIt) {
    CarRig rig("line,line");
    rig.place({0, 7}, {0, 7});
    rig.car->OnEatCoin(0);
    rig.car->OnEatCoin(1);
    EXPECT_FALSE(rig.car->searchCoinGetCoin());
    rig.car->OnEatCoin(-1);
    engine::Sequence* first = rig.car->searchCoinGetCoin().get();
    ASSERT_TRUE(first);
    // Another early coin ends the running sequence and puts a new one in its place, so the two do
    // not steer the car together.
    rig.car->OnEatCoin(-1);
    EXPECT_NE(rig.car->searchCoinGetCoin().get(), first);
    EXPECT_FALSE(first->isActive());
}

TEST_F(PlayerMovementTest, CrashStopsEverythingAndIgnoresInput) {
    CarRig rig("line,left,line");
    rig.place({0, kPivot.y + 0.05f}, {0, 7});
    rig.car->SetDriftPoint(&rig.anchor());
    rig.car->OnTouchDrift();
    // By now the car is moving, tied and steering toward a coin, so each of the checks after the
    // crash has something to find stopped.
    rig.car->OnEatCoin(-1);
    rig.car->CarCrashed();
    EXPECT_EQ(rig.body().velocity(), Vector2(0, 0));
    EXPECT_TRUE(rig.body().isKinematic());
    EXPECT_FALSE(rig.car->spring()->enabled);
    EXPECT_TRUE(rig.car->endGame());
    EXPECT_FALSE(rig.car->searchCoinGetCoin());
    EXPECT_TRUE(rig.car->tether().tied());  // kept, as the swing state is
    rig.press();
    rig.frames(1);
    EXPECT_FALSE(rig.car->startTouch());
}

TEST_F(PlayerMovementTest, ReviveGoesOneUnitBehindTheStraightBeforeTheBend) {
    CarRig rig("line,line,left,line");
    rig.place({0, 16.5f}, {0, 7});
    rig.frames(3);  // the anchor search finds the bend
    // The revive picks its straight from the bend ahead, so the search must have found the anchor
    // before the crash.
    ASSERT_TRUE(rig.car->tether().anchor());
    rig.car->CarCrashed();
    rig.car->RevivePlayer();
    // The straight before the bend is centred at (0, 14.853) with the mark 12.083 + 6 + 3.
    engine::Vector3 p = rig.carTransform().position();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 14.853f - 1, 1e-3f);
    // The song time to restart from is the mark's distance along the road over the run speed:
    // 21.083 / 7 is about 3.01 s.
    EXPECT_NEAR(rig.car->restart().reviveTimeLine(), 21.083f / 7, 1e-4f);
    EXPECT_TRUE(rig.car->restart().reviving());
    EXPECT_FALSE(rig.car->isStarted);
    EXPECT_EQ(rig.car->carDirection, Vector2(0, 1));
    // A tap within half a second does nothing; the next one starts the car.
    rig.press();
    rig.frames(1);
    rig.release();
    rig.frames(1);
    EXPECT_FALSE(rig.car->isStarted);
    // Thirty frames are half a second; with the two frames of the first tap, the waiting time is
    // over.
    rig.frames(30);
    rig.press();
    rig.frames(1);
    rig.release();
    rig.frames(1);
    EXPECT_TRUE(rig.car->isStarted);
    EXPECT_FALSE(rig.car->restart().reviving());
}

TEST_F(PlayerMovementTest, CheckpointStartAtTheSecondFlagRestoresDirectionAndTime) {
    // 40 straights with a bend early: flags at 30 % and 70 % fall on straights after the bend.
    std::string layout = "line,right";
    for (int i = 0; i < 40; ++i) layout += ",line";
    // A beat at 250 / 7 s makes the road 250 units long in music distance at speed 7. The second
    // flag, at 70 %, is then at 175, which is 25 s into the song.
    std::vector<MusicTimeLine> beats = {road_test::beat(250.0f / 7)};
    CarRig rig(layout, beats, 2);
    auto flags = rig.road.builder->flagTransforms();
    ASSERT_GE(flags.size(), 2u);
    engine::Vector3 p = rig.carTransform().position();
    EXPECT_NEAR(p.x, flags[1]->position().x, 1e-4f);
    EXPECT_NEAR(p.y, flags[1]->position().y, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, -2);
    EXPECT_EQ(rig.car->carDirection, Vector2(1, 0));
    EXPECT_TRUE(rig.car->restart().atCheckPoint());
    EXPECT_NEAR(rig.car->restart().checkPointTimeLine(), 0.7f * 250 / 7, 1e-3f);
}

// A start with no flag touched still counts as being at a checkpoint, at song time 0, with the car
// left where the scene put it.
TEST_F(PlayerMovementTest, NoCheckpointChangesOnlyTheFlag) {
    CarRig rig("line,left,line");
    EXPECT_TRUE(rig.car->restart().atCheckPoint());
    EXPECT_EQ(rig.car->restart().checkPointTimeLine(), 0);
    EXPECT_EQ(rig.car->carDirection, Vector2(0, 1));
    EXPECT_NEAR(rig.carTransform().position().y, scenes::kCarStart.y, 1e-5f);
}

TEST_F(PlayerMovementTest, CheckpointStartGrantsTheStarsBeforeTheFlagButNeverTheLast) {
    // Stars at music distance 50 and 120 of a 250 road; the second flag (70 %) lies at 175.
    std::string layout = "line,right,line,line,line,star";
    for (int i = 0; i < 10; ++i) layout += ",line";
    layout += ",star";
    for (int i = 0; i < 30; ++i) layout += ",line";
    layout += ",star";
    TestDataFolder data;
    // A run controller in the scene receives the credited stars.
    road_test::Road road(layout, {road_test::beat(250.0f / 7)}, 1, 3, false);
    // The world is put together by hand because the rig runs the first frame in its constructor.
    // The checkpoint and the run controller have to be there before that frame, in which the stars
    // are credited.
    RunPace::of(road.world).checkPoint = 2;
    auto& gmObject = road.world.createObject("GameManager");
    auto& gm = gmObject.addComponent<GameManager>();
    PlayerMovement& car = scenes::addCar(road.world, scenes::kCarStart);
    road.world.step(1.0f / 60);
    auto* level = road.root()->getComponent<LevelWays>();
    ASSERT_TRUE(level);
    float flagDist = road.builder->flagTransforms().at(1)->gameObject().getComponent<CheckPoint>()->musicDist;
    int below = 0;
    // Counts the stars before the flag but leaves out the last one of the level. Comparing i + 1
    // with the size also keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < level->starsPos.size(); ++i) below += level->starsPos[i] < flagDist;
    ASSERT_EQ(below, 2);
    EXPECT_EQ(gm.score().starsGet(), 2);
    EXPECT_TRUE(car.restart().atCheckPoint());
}

TEST_F(PlayerMovementTest, FirstRoundaboutReleaseClosesTheArmItCameIn) {
    struct Case {
        Vector2 come;
        // The arm to close lies opposite to the direction of travel: a car that came in travelling
        // left entered by the right arm.
        const char* arm;
    } cases[] = {{{-1, 0}, "rightWay"}, {{1, 0}, "leftWay"}, {{0, 1}, "downWay"}, {{0, -1}, "upWay"}};
    for (const Case& c : cases) {
        CarRig rig("line");
        auto& roundObject = rig.world().createObject("RoundAbout");
        auto& round = roundObject.addComponent<Roundabout>();
        std::map<std::string, engine::BoxCollider2D*> arms;
        for (const char* name : {"leftWay", "upWay", "rightWay", "downWay"}) {
            auto& arm = rig.world().createObject(name, &roundObject.transform());
            arms[name] = &arm.addComponent<engine::BoxCollider2D>();
            // An arm is open while its collider is off, so all four start open.
            arms[name]->enabled = false;
            (std::string(name) == "leftWay"    ? round.leftWay
             : std::string(name) == "upWay"    ? round.upWay
             : std::string(name) == "rightWay" ? round.rightWay
                                               : round.downWay) = &arm;
        }
        auto& centre = rig.world().createObject("centre", &roundObject.transform());
        auto& anchor = centre.addComponent<DriftPoint>();
        anchor.type = DriftType::roundAbout;
        anchor.directionCome = c.come;
        for (int release = 0; release < 2; ++release) {
            rig.place({1, 0}, {0, 7});
            rig.car->TetherForTest(anchor, false, true);
            rig.car->OnEndDragDrift();
            // Only the first release closes an arm; the second finds the anchor already passed.
            for (auto& [name, box] : arms)
                EXPECT_EQ(box->enabled.get(), release == 0 && name == c.arm) << name << " release " << release;
            // Opened again by hand, so that a second release closing it once more would show.
            arms[c.arm]->enabled = false;
        }
    }
}
