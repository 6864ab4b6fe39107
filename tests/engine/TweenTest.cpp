// Tweens and sequences: easing, delay, loops, completion, killing, owners, time scale, handlers
// by name. Frames of 1/8 s keep the arithmetic exact.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"

using namespace engine;

namespace {

// Adds nothing to Behaviour: the tests need a component to own value tweens, sequences and named
// handlers.
struct Host : Behaviour {};

// The members initialise in the order they are declared: the driver and the object need the world,
// and the transform needs the object.
struct TweenFixture : ::testing::Test {
    World world;
    HeadlessDriver driver{world, 0.125f};
    GameObject& obj = world.createObject("obj");
    Transform& t = obj.transform();
    float x() const { return obj.transform().position().x; }
};

using TweenTest = TweenFixture;

TEST(EaseTest, ValuesAtKnownPoints) {
    struct Case {
        Ease e;
        float t, want;
    };
    // OutQuad is 1 - (1 - t)², so 0.25 gives 1 - 0.5625 = 0.4375. InOutQuad is 2t² in the first
    // half, 0.125 at 0.25, and mirrors that in the second, 0.875 at 0.75.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},   {Ease::OutQuad, 0.25f, 0.4375f}, {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.5f, 0.5f},  {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InQuad, 0.5f, 0.25f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(evaluateEase(c.e, c.t), c.want) << static_cast<int>(c.e) << " at " << c.t;
    // Whatever a curve does on the way, and OutBack rises above 1, it has to begin at 0 and end at
    // 1, or a tween would miss its start or target.
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                   Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::OutBack}) {
        EXPECT_NEAR(evaluateEase(e, 0), 0, 1e-6) << static_cast<int>(e);
        EXPECT_NEAR(evaluateEase(e, 1), 1, 1e-6) << static_cast<int>(e);
    }
}

TEST_F(TweenTest, DefaultEasingIsOutQuadAndEndsOnTarget) {
    Tween& tw = tweens().move(t, {8, 0, 0}, 1.0f);
    EXPECT_EQ(tw.easing(), Ease::OutQuad);
    driver.runFrames(4);  // 0.5 s
    // Half the time is three quarters of the way under OutQuad: 8 x 0.75 = 6. Linear easing would
    // give 4.
    EXPECT_FLOAT_EQ(x(), 6.0f);
    driver.runFrames(4);
    EXPECT_FLOAT_EQ(x(), 8.0f);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItStarts) {
    t.setLocalPosition({0, 10, 0});
    tweens().moveLocalY(t, 20, 1.0f).delay(0.5f).ease(Ease::Linear);
    driver.runFrames(2);  // 0.25 s: still waiting
    EXPECT_FLOAT_EQ(t.localPosition().y, 10);
    t.setLocalPosition({0, 12, 0});  // moved meanwhile: the tween starts from here
    driver.runFrames(2);             // 0.5 s: starts now
    EXPECT_FLOAT_EQ(t.localPosition().y, 12);
    driver.runFrames(4);
    // Halfway from 12 to 20. Had the start been read when the tween was made, 10 to 20 would give
    // 15 here.
    EXPECT_FLOAT_EQ(t.localPosition().y, 16);
    driver.runFrames(4);
    EXPECT_FLOAT_EQ(t.localPosition().y, 20);
}

TEST(TweenLoopTest, RestartPingPongAndEndless) {
    struct Case {
        int loops;
        LoopType type;
        int frames;  // of 1/8 s
        float want;
        bool active;
    };
    // Ten frames are 1.25 s, a quarter into the second loop: 0.25 when restarting, 0.75 on the way
    // back. An even number of ping-pong loops ends at the start, an odd number at the target.
    // After 82 frames, 10.25 s, ten loops are done and the eleventh runs forwards, so both endless
    // cases read 0.25.
    const Case cases[] = {
        {2, LoopType::Restart, 10, 0.25f, true},  {2, LoopType::Restart, 16, 1.0f, false},
        {2, LoopType::PingPong, 10, 0.75f, true}, {2, LoopType::PingPong, 16, 0.0f, false},
        {3, LoopType::PingPong, 24, 1.0f, false}, {-1, LoopType::PingPong, 82, 0.25f, true},
        {-1, LoopType::Restart, 82, 0.25f, true},
    };
    // A new world for each case: a case may end with its tween still active, and that tween must
    // not be counted in the next one.
    for (const Case& c : cases) {
        World w;
        HeadlessDriver d(w, 0.125f);
        GameObject& o = w.createObject("o");
        int completed = 0;
        Tween& tw = tweens().move(o.transform(), {1, 0, 0}, 1.0f).ease(Ease::Linear).loops(c.loops, c.type);
        tw.onComplete([&] { ++completed; });
        d.runFrames(c.frames);
        EXPECT_NEAR(o.transform().position().x, c.want, 1e-5) << c.loops << " loops, " << c.frames << " frames";
        EXPECT_EQ(tweens().activeCount() == 1, c.active) << c.loops << " loops, " << c.frames << " frames";
        // Completion belongs to the whole tween, not to a loop, so two or three loops still give
        // one call.
        EXPECT_EQ(completed, c.active ? 0 : 1);
    }
}

TEST_F(TweenTest, CompletionRunsOnceEvenWhenAFrameOvershoots) {
    int completed = 0;
    tweens().scale(t, 2.0f, 0.3f).onComplete([&] { ++completed; });
    // The first frame of 1 s passes the 0.3 s end by far. The scale must stop at exactly 2, and
    // the two frames after it would expose a second completion.
    driver.setDt(1.0f);
    driver.runFrames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.localScale(), (Vector3{2, 2, 2}));
}

TEST_F(TweenTest, KillAllOfATargetStopsOnlyItsTweensWithoutCompletion) {
    GameObject& label = world.createObject("label");
    auto& text = label.addComponent<ui::TextLabel>();
    GameObject& other = world.createObject("other");
    int completed = 0;
    tweens().alpha(text, 0.0f, 1.0f).onComplete([&] { ++completed; });
    tweens().scale(label.transform(), 2.0f, 1.0f).onComplete([&] { ++completed; });
    tweens().moveLocalY(other.transform(), 5, 1.0f);
    driver.runFrames(2);
    float alphaThen = text.color.a;
    EXPECT_LT(alphaThen, 1.0f);
    EXPECT_EQ(tweens().killAll(text), 2);  // a component stands for its object: fade and scale
    driver.runFrames(10);
    EXPECT_EQ(text.color.a, alphaThen);
    EXPECT_EQ(completed, 0);
    // The other object's tween had the same time to run, 12 frames or 1.5 s, and reached its
    // target, so the kill was limited to the label.
    EXPECT_FLOAT_EQ(other.transform().localPosition().y, 5);
}

TEST_F(TweenTest, DestroyedOwnerOrTargetEndsTheTweenSilently) {
    GameObject& hudObj = world.createObject("hud");
    auto& hud = hudObj.addComponent<Host>();
    std::vector<float> seen;
    int completed = 0;
    // The hud component is the owner here: a value tween has no target object of its own, so its
    // life is tied to this one.
    tweens().value(hud, 0.0f, 1.0f, 1.0f, [&](float v) { seen.push_back(v); }).onComplete([&] { ++completed; });
    GameObject& sprite = world.createObject("sprite");
    auto& sr = sprite.addComponent<SpriteRenderer>();
    tweens().color(sr, Color::black(), 1.0f).onComplete([&] { ++completed; });
    driver.runFrames(2);
    ASSERT_EQ(seen.size(), 2u);
    // Destroyed between frames and at once, so the next frame meets tweens whose owner or target
    // no longer exists.
    world.destroyImmediate(hudObj);
    world.destroyImmediate(sprite);
    driver.runFrames(10);  // would touch freed memory if the tweens ran on
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, TimeScaleZeroPausesGameTimeTweensButNotRealTimeOnes) {
    GameObject& real = world.createObject("real");
    tweens().move(t, {1, 0, 0}, 1.0f).ease(Ease::Linear);
    tweens().move(real.transform(), {1, 0, 0}, 1.0f).ease(Ease::Linear).realTime();
    Time::setTimeScale(0);
    driver.runFrames(4);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_FLOAT_EQ(real.transform().position().x, 0.5f);
    Time::setTimeScale(1);
    // The paused half second does not count for the game-time tween: it has had 0.5 s and is
    // halfway, while the real-time one has had its full second.
    driver.runFrames(4);
    EXPECT_FLOAT_EQ(x(), 0.5f);
    EXPECT_FLOAT_EQ(real.transform().position().x, 1.0f);
}

TEST_F(TweenTest, SequenceRepeatsUntilKilledAndStopsAtTimeScaleZero) {
    auto& host = obj.addComponent<Host>();
    int calls = 0;
    // Held through a Ref because the sequence goes away once killed, and the test has to ask about
    // it afterwards. A plain reference would dangle.
    Ref<Sequence> seq = tweens().sequence(host).appendInterval(0.25f).appendCallback([&] { ++calls; }).loops(-1);
    driver.runFrames(8);  // 1 s
    // An interval of 0.25 s is two frames, so eight frames make four calls.
    EXPECT_EQ(calls, 4);
    Time::setTimeScale(0);
    driver.runFrames(8);
    EXPECT_EQ(calls, 4);
    Time::setTimeScale(1);
    ASSERT_TRUE(seq);
    seq->kill();
    driver.runFrames(8);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(seq);  // dropped once killed

    // A 0.01 s timer at 60 frames per second calls once per 0.01 s of game time.
    int fine = 0;
    driver.setDt(1.0f / 60);
    tweens().sequence(host).appendInterval(0.01f).appendCallback([&] { ++fine; }).loops(-1);
    driver.runFrames(60);
    // One second holds 100 intervals but only 60 frames, so a frame has to run more than one loop
    // and carry its remainder over. One call per frame would give 60. The tolerance allows for
    // rounding in the summed frame times.
    EXPECT_NEAR(fine, 100, 1);

    // Finite loops end with the completion.
    int done = 0, beats = 0;
    tweens().sequence(host).appendInterval(0.1f).appendCallback([&] { ++beats; }).loops(3).onComplete([&] { ++done; });
    // Half a second, well past the 0.3 s that three loops take, so a fourth beat would show.
    driver.runFrames(30);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ValueTweensByNameReachTheirHandlers) {
    auto& host = obj.addComponent<Host>();
    std::vector<Vector2> slides;
    int finished = 0;
    registerTweenHandler(host, "SettingButton", [&](Vector2 v) { slides.push_back(v); });
    registerTweenHandler(host, "EnableInteractableButton", [&] { ++finished; });
    tweens().valueByName(host, "SettingButton", Vector2{0, 0}, Vector2{220, 0}, 0.5f).ease(Ease::Linear);
    // An unknown update name changes nothing, but the named completion still runs.
    tweens().valueByName(host, "ScoreScale", Vector2{1, 1}, Vector2{2, 2}, 0.25f).onCompleteByName("EnableInteractableButton");
    // Neither name is registered, so this tween calls nothing and the count of completions stays
    // at the one from the tween before it.
    tweens().valueByName(host, "NoSuchHandler", 0.0f, 1.0f, 0.25f).onCompleteByName("NoSuchCompletion");
    driver.runFrames(4);
    ASSERT_EQ(slides.size(), 4u);
    // The tween of 0.5 s calls its handler in each of four frames. The second call is at 0.25 s,
    // halfway to 220.
    EXPECT_EQ(slides[1], (Vector2{110, 0}));
    EXPECT_EQ(slides.back(), (Vector2{220, 0}));
    EXPECT_EQ(finished, 1);

    // A handler of another value type is a fault: logged, and the tween changes nothing.
    LogCapture logs;
    tweens().valueByName(host, "SettingButton", Color::white(), Color::clear(), 0.25f);
    driver.runFrames(4);
    EXPECT_EQ(slides.size(), 4u);
    // The tween lasts two frames, yet the mismatch is logged once, not once per frame.
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(TweenTest, ColourAndAlphaOfDrawnThings) {
    GameObject& o = world.createObject("img");
    auto& img = o.addComponent<ui::Image>();
    tweens().color(img, Color::clear(), 1.0f).ease(Ease::Linear);
    driver.runFrames(4);
    EXPECT_EQ(img.color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    // The colour tween still has half a second to go and would keep changing the alpha that the
    // next tween drives. Here the object itself is given, not its component.
    tweens().killAll(o);
    tweens().alpha(img, 1.0f, 0.5f).ease(Ease::Linear);
    driver.runFrames(4);
    // Only alpha moved: red, green and blue keep the 0.5 the killed tween left them at.
    EXPECT_EQ(img.color, (Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST_F(TweenTest, RotationShakeStaysWithinStrengthAndSettlesBack) {
    t.setRotation(30);
    tweens().rotationShake(t, 1.0f, 1.0f);
    driver.setDt(1.0f / 60);
    float maxOff = 0;
    bool moved = false;
    // At 60 frames per second, 59 frames stay just inside the one-second shake. The two frames
    // after the loop carry it past its end.
    for (int i = 0; i < 59; ++i) {
        driver.runFrame();
        // The shortest difference between the two angles, so a rotation reported on the other side
        // of the 0/360 wrap does not count as a large offset.
        float off = std::fabs(deltaAngle(30, t.rotation()));
        maxOff = std::max(maxOff, off);
        moved = moved || off > 0.1f;
    }
    // Without this, a shake that did nothing would pass the limit below.
    EXPECT_TRUE(moved);
    EXPECT_LE(maxOff, 1.0f + 1e-4f);
    driver.runFrames(2);
    EXPECT_NEAR(t.rotation(), 30, 1e-4);
}

TEST_F(TweenTest, TweensStartedByACompletionRunFromTheNextFrame) {
    // A chain: the completion of one tween starts the next, as a pop-up's steps do.
    tweens().move(t, {1, 0, 0}, 0.25f).ease(Ease::Linear).onComplete([&] {
        tweens().move(t, {3, 0, 0}, 0.25f).ease(Ease::Linear);
    });
    // Two frames end the first tween at 1. If the second ran in that same frame, x would already
    // be 2 here.
    driver.runFrames(2);
    EXPECT_FLOAT_EQ(x(), 1);
    driver.runFrame();
    EXPECT_FLOAT_EQ(x(), 2);
    driver.runFrame();
    EXPECT_FLOAT_EQ(x(), 3);
}

}  // namespace
