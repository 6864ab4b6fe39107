// The ad mediator over the three simulated networks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScopedSetting.h"
#include "AdsTestWorld.h"
#include "ads/AdMediator.h"
#include "engine/Settings.h"

using engine::sim::SimAdOutcome;
using Calls = std::vector<std::string>;

namespace {

// Drives the mediator through start-up, rewarded videos, interstitials and teardown against
// simulated networks A, B and C, and checks the requests they record, the completions and the log.
// Most tests call start(), which sets fill and outcome before the mediator is made, then steps the
// world until loading is done. After that a test clears the call record or log where it wants a
// clean view, triggers an ad and steps further, because results arrive from stepped frames and not
// inside the call. The rewarded video table builds a world per case, while the other tests share
// the fixture's world.
class AdMediatorTest : public AdsTestWorld {
protected:
    // Sets which networks have fill, lets the mediator start and every load finish.
    AdMediator& start(bool fillA, bool fillB, bool fillC, SimAdOutcome outcome = SimAdOutcome::Finished) {
        for (auto* s : {&sim().a().settings(), &sim().b().settings(), &sim().c().settings()}) s->outcome = outcome;
        sim().a().settings().fill = fillA;
        sim().b().settings().fill = fillB;
        sim().c().settings().fill = fillC;
        // The settings above must be in place before the mediator exists, since its start sends
        // the first load requests and these are answered by fill.
        AdMediator& money = AdMediator::Instance(world);
        frames(1);
        // Two seconds are 120 frames at the fixed step, enough for the loads requested at start to
        // finish.
        seconds(2);
        return money;
    }
};

// Order matters here: comparisons are on the whole sequence, and the test for an unsupported B
// drops the first entry, so B's initialize has to stay at the front.
const Calls kStartCalls = {"B.initialize", "A.initialize", "A.loadAd rewardedVideo", "A.createInterstitial",
                           "A.loadAd interstitial", "C.cacheRewardedVideo Home Screen",
                           "C.cacheInterstitial Home Screen"};

}  // namespace

TEST_F(AdMediatorTest, StartSetsUpTheNetworksInOrder) {
    start(true, false, false);
    // With fill on A alone, C's two cache requests are still expected: a request is recorded
    // whether or not an ad comes of it.
    EXPECT_EQ(sim().calls(), kStartCalls);
    EXPECT_TRUE(sim().b().isInitialized());
    EXPECT_FALSE(sim().b().testMode());
    EXPECT_TRUE(sim().a().initialized());
    EXPECT_TRUE(log.contains("HandleRewardBasedVideoLoaded event received"));
}

TEST_F(AdMediatorTest, UnsupportedNetworkBIsNotInitialised) {
    {
        // The override has to cover start(), where the mediator decides whether to initialize B;
        // the recorded calls can be compared after it is put back.
        ScopedSetting unsupported("ads.sim.b.supported", "false");
        start(true, true, false);
    }
    // Skipping the first of the seven entries leaves six, so the other networks must start exactly
    // as before.
    EXPECT_EQ(sim().calls(), Calls(kStartCalls.begin() + 1, kStartCalls.end()));
}

TEST_F(AdMediatorTest, RewardedVideoGoesToTheFirstReadyNetwork) {
    // The follow-up requests expected after A or C shows a video, and also when nothing is ready.
    // A video from B is expected without them, so B's cases list the show call alone.
    const Calls requests = {"A.loadAd rewardedVideo", "C.cacheRewardedVideo Main Menu"};
    auto with = [&](std::string first) {
        Calls c{std::move(first)};
        c.insert(c.end(), requests.begin(), requests.end());
        return c;
    };
    struct Case {
        const char* name;
        bool a, b, c;
        SimAdOutcome outcome;
        Calls calls;                 // made by ShowRewardAds itself
        // Empty means the completion is not called at all, as when A is skipped; {false} means it
        // is called once with false, as when B is skipped.
        std::vector<bool> received;  // by the completion, in order
        const char* logLine;         // written by the time the outcome is in ("" for none)
    };
    const std::vector<Case> cases = {
        {"A finished", true, false, false, SimAdOutcome::Finished, with("A.show rewardedVideo"), {true},
         "HandleRewardBasedVideoRewarded event received for 1 Reward"},
        {"A skipped", true, false, false, SimAdOutcome::Skipped, with("A.show rewardedVideo"), {},
         "HandleRewardBasedVideoClosed event received"},
        {"A closed", true, false, false, SimAdOutcome::Closed, with("A.show rewardedVideo"), {},
         "HandleRewardBasedVideoClosed event received"},
        {"A failed", true, false, false, SimAdOutcome::Failed, with("A.show rewardedVideo"), {},
         "Showing AdNetworkA rewarded video"},
        {"A before B and C", true, true, true, SimAdOutcome::Finished, with("A.show rewardedVideo"), {true},
         "HandleRewardBasedVideoOpened event received"},
        {"B finished", false, true, false, SimAdOutcome::Finished, {"B.show rewardedVideo"}, {true},
         "The ad was successfully shown."},
        {"B skipped", false, true, false, SimAdOutcome::Skipped, {"B.show rewardedVideo"}, {false},
         "The ad was skipped before reaching the end."},
        {"B closed", false, true, false, SimAdOutcome::Closed, {"B.show rewardedVideo"}, {false},
         "The ad was skipped before reaching the end."},
        {"B failed", false, true, false, SimAdOutcome::Failed, {"B.show rewardedVideo"}, {false},
         "The ad failed to be shown."},
        {"B before C", false, true, true, SimAdOutcome::Finished, {"B.show rewardedVideo"}, {true},
         "The ad was successfully shown."},
        {"C finished", false, false, true, SimAdOutcome::Finished, with("C.showRewardedVideo Main Menu"), {true},
         "called didCompleteRewardedVideo"},
        {"C skipped", false, false, true, SimAdOutcome::Skipped, with("C.showRewardedVideo Main Menu"), {},
         "Showing AdNetworkC rewarded video"},
        {"C failed", false, false, true, SimAdOutcome::Failed, with("C.showRewardedVideo Main Menu"), {},
         "Showing AdNetworkC rewarded video"},
        {"none ready", false, false, false, SimAdOutcome::Finished, requests, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World caseWorld;  // fresh networks and a fresh mediator for each case
        // The log belongs to the fixture and outlives the case's world, so a line from the
        // previous case could otherwise satisfy this one.
        log.clear();
        auto& sim = caseWorld.service<engine::sim::PlatformSimulation>();
        for (auto* s : {&sim.a().settings(), &sim.b().settings(), &sim.c().settings()}) s->outcome = c.outcome;
        sim.a().settings().fill = c.a;
        sim.b().settings().fill = c.b;
        sim.c().settings().fill = c.c;
        sim.c().cacheRewardedVideo(AdMediator::kMainMenu);  // start caches only at "Home Screen"
        AdMediator& money = AdMediator::Instance(caseWorld);
        for (int i = 0; i < 120; ++i) caseWorld.step(kDt);
        // Drops the start-up requests and the extra Main Menu caching, leaving just what
        // ShowRewardAds does.
        sim.clearCalls();

        std::vector<bool> received;
        money.ShowRewardAds([&](bool ok) { received.push_back(ok); });
        // Compared before any further step, so these calls were made inside ShowRewardAds itself.
        EXPECT_EQ(sim.calls(), c.calls);
        EXPECT_TRUE(received.empty()) << "outcomes come from the frame loop";
        // 480 frames, or eight seconds, for the video to play out and its events to arrive.
        for (int i = 0; i < 8 * 60; ++i) caseWorld.step(kDt);
        EXPECT_EQ(received, c.received);
        EXPECT_EQ(sim.calls(), c.calls) << "no event handler requests anything";
        if (*c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
        }
    }
}

TEST_F(AdMediatorTest, DefaultsPayARewardedVideoOutOfTheBox) {
    // Goes around start(), which would overwrite the default fill and outcome that this test is
    // about.
    AdMediator& money = AdMediator::Instance(world);
    seconds(2);
    int paid = 0;
    // A false result costs 100, so one payment plus one failure gives -99 and two payments give 2;
    // neither passes for the expected 1.
    money.ShowRewardAds([&](bool ok) { paid += ok ? 1 : -100; });
    seconds(10);
    EXPECT_EQ(paid, 1);
}

TEST_F(AdMediatorTest, ALateEventCallsTheCompletionStoredNow) {
    AdMediator& money = start(true, false, false);
    int first = 0, second = 0;
    money.ShowRewardAds([&](bool) { ++first; });
    seconds(2);  // the next video has loaded while the first still plays
    // The second call needs a loaded video on A, as B and C have no fill here; without one there
    // would be no second show to deliver an event.
    ASSERT_TRUE(sim().a().rewardBasedVideo().isLoaded());
    money.ShowRewardAds([&](bool) { ++second; });
    seconds(10);
    EXPECT_EQ(first, 0);
    // Both videos report to the second completion: storing it replaced the first, even for the
    // video already playing.
    EXPECT_EQ(second, 2);
}

TEST_F(AdMediatorTest, AnEventAfterTheMediatorIsGoneReachesNothing) {
    AdMediator& money = start(true, true, false);
    int calls = 0;
    money.ShowRewardAds([&](bool) { ++calls; });
    // Destroyed before any frame is stepped, so the video's events are still to come.
    world.destroyImmediate(money.gameObject());
    seconds(8);
    EXPECT_EQ(calls, 0);
    // The missing line shows that the mediator's handler did not run, not merely that the
    // completion was skipped.
    EXPECT_FALSE(log.contains("HandleRewardBasedVideoRewarded event received for 1 Reward"));
}

TEST_F(AdMediatorTest, InterstitialTimerLineAndReset) {
    AdMediator& money = start(true, true, false);
    ASSERT_TRUE(money.ShowInterstitial());
    EXPECT_EQ(sim().calls().back(), "A.show interstitial");
    EXPECT_FLOAT_EQ(money.adsTimer, 90);

    seconds(10);
    log.clear();
    sim().clearCalls();
    ASSERT_TRUE(money.ShowInterstitial());
    // After an A interstitial, A is asked for nothing new: B's default placement shows.
    EXPECT_EQ(sim().calls(), Calls{"B.show"});
    const std::string prefix = "calling show ads but timer is counting";
    ASSERT_EQ(log.texts().size(), 1u);
    const std::string line = log.texts()[0];
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // What follows the prefix is the seconds left: 90 less the ten stepped gives about 80, with a
    // small tolerance for summing 600 float steps. It is joined on without a space.
    const std::string number = line.substr(prefix.size());
    EXPECT_NEAR(std::strtod(number.c_str(), nullptr), 80.0, 0.01) << line;
    EXPECT_EQ(number.find(' '), std::string::npos) << line;
    EXPECT_FLOAT_EQ(money.adsTimer, 90);

    // The timer is not clamped, and below zero there is no line.
    seconds(95);
    // 95 seconds after a reset to 90 leaves the timer near -5.
    EXPECT_LT(money.adsTimer, 0);
    log.clear();
    money.ShowInterstitial();
    EXPECT_FALSE(log.contains(prefix + std::string("-")));
    for (const auto& t : log.texts()) EXPECT_EQ(t.find(prefix), std::string::npos) << t;
}

TEST_F(AdMediatorTest, InterstitialWithNothingReadyRequestsAndReplacesTheAObject) {
    AdMediator& money = start(false, false, false);
    seconds(5);
    auto before = money.adNetworkAInterstitial;
    const float timer = money.adsTimer;
    const int created = sim().a().interstitialsCreated();
    sim().clearCalls();

    // True is returned even though no ad could be shown; the call sends out new requests instead.
    EXPECT_TRUE(money.ShowInterstitial());
    EXPECT_EQ(sim().calls(), (Calls{"C.cacheInterstitial Home Screen", "A.createInterstitial", "A.loadAd interstitial"}));
    EXPECT_NE(money.adNetworkAInterstitial, before);
    EXPECT_EQ(sim().a().interstitialsCreated(), created + 1);
    // Without a show the timer is not set back to 90; it just keeps counting down, as the next
    // second confirms.
    EXPECT_FLOAT_EQ(money.adsTimer, timer);
    seconds(1);
    EXPECT_LT(money.adsTimer, timer - 0.9f);
}

TEST_F(AdMediatorTest, InterstitialFallsBackToCAtHomeScreen) {
    AdMediator& money = start(false, false, true);
    // Moved away from 90 so that the reset after C's show can be seen.
    money.adsTimer = 0;
    sim().clearCalls();
    EXPECT_TRUE(money.ShowInterstitial());
    EXPECT_EQ(sim().calls(), Calls{"C.showInterstitial Home Screen"});
    EXPECT_FLOAT_EQ(money.adsTimer, 90);
}

TEST_F(AdMediatorTest, AccountSettingsAreReadAndNeverLogged) {
    // Set before start() and held to the end of the test, so the mediator is made with these
    // values and they stay in force while ads run.
    ScopedSetting gameId("ads.gameId", "9876543"), appId("ads.appId", "secret-app"),
        interstitialId("ads.adInterstitialId", "secret-inter"), rewardId("ads.adRewardId", "secret-reward");
    AdMediator& money = start(true, true, true);
    money.ShowRewardAds([](bool) {});
    money.ShowInterstitial();
    seconds(8);
    EXPECT_EQ(money.gameId, "9876543");
    EXPECT_EQ(money.adRewardId, "secret-reward");
    // An empty log would let the search below pass without checking anything.
    ASSERT_FALSE(log.texts().empty());
    for (const auto& t : log.texts())
        for (const char* secret : {"9876543", "secret-app", "secret-inter", "secret-reward"})
            EXPECT_EQ(t.find(secret), std::string::npos) << t;
}

TEST_F(AdMediatorTest, ACopyInALaterSceneSetsNothingUp) {
    start(true, false, false);
    sim().clearCalls();
    world.createObject("MyMoney copy").addComponent<AdMediator>();
    seconds(1);
    EXPECT_TRUE(sim().calls().empty());
    // The added copy is gone after a second of frames, leaving the first mediator as the single
    // one in the world.
    EXPECT_EQ(world.findObjectsOfType<AdMediator>().size(), 1u);
}
