// The desktop stand-ins for the ad networks and the app-events SDK, driven frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedSetting.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/sim/PlatformSimulation.h"

using namespace engine;
using namespace engine::sim;

namespace {

// Sixty steps make a simulated second. The tests stop a frame short of a due time and then go a
// frame past it, so that rounding in the summed steps cannot decide the result.
constexpr double kDt = 1.0 / 60;

void frames(PlatformSimulation& sim, int n) {
    for (int i = 0; i < n; ++i) sim.advance(kDt);
}

// Writes each overlay call down as one line of text, so a test can compare order and content
// together. The length is cut to whole seconds: 5.0 becomes "shown AdNetworkB rewardedVideo 5".
struct Overlay : AdOverlayObserver {
    std::vector<std::string> seen;
    void onAdShown(SimAdNetwork n, SimAdKind k, float s) override {
        seen.push_back("shown " + std::string(networkName(n)) + " " + std::string(kindName(k)) + " " +
                       std::to_string(static_cast<int>(s)));
    }
    void onAdClosed(SimAdNetwork n, SimAdKind k) override {
        seen.push_back("closed " + std::string(networkName(n)) + " " + std::string(kindName(k)));
    }
};


}  // namespace

TEST(PlatformSimulation, NetworkARewardedVideoEventsByOutcome) {
    struct Case {
        SimAdOutcome outcome;
        std::vector<std::string> events;
    };
    // Loading succeeds for every outcome, as the outcome only takes effect once the advert is
    // shown. Finished alone brings a reward, and Failed brings neither an opening nor a close.
    const std::vector<Case> cases = {
        {SimAdOutcome::Finished, {"loaded", "opening", "started", "rewarded 1 Reward", "closed"}},
        {SimAdOutcome::Skipped, {"loaded", "opening", "started", "closed"}},
        {SimAdOutcome::Closed, {"loaded", "opening", "started", "closed"}},
        {SimAdOutcome::Failed, {"loaded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(outcomeName(c.outcome)));
        // A new simulation for each case, so that no loaded advert or setting passes from one
        // outcome to the next.
        PlatformSimulation sim;
        sim.a().settings().outcome = c.outcome;
        auto& video = sim.a().rewardBasedVideo();
        std::vector<std::string> events;
        video.onAdLoaded += [&] { events.push_back("loaded"); };
        video.onAdFailedToLoad += [&](const std::string& m) { events.push_back("failed " + m); };
        video.onAdOpening += [&] { events.push_back("opening"); };
        video.onAdStarted += [&] { events.push_back("started"); };
        video.onAdRewarded += [&](const AdNetworkAReward& r) {
            events.push_back("rewarded " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
        };
        video.onAdClosed += [&] { events.push_back("closed"); };

        video.loadAd({}, "unit");
        // 59 frames are 0.983 s, just under the load time; the two after them make 1.017 s.
        frames(sim, 59);  // load takes 1 s
        EXPECT_FALSE(video.isLoaded());
        frames(sim, 2);
        ASSERT_TRUE(video.isLoaded());

        video.show();
        // The one event so far is "loaded". Callers may therefore finish their own work after
        // show() before any handler runs.
        EXPECT_EQ(events.size(), 1u) << "nothing may arrive from inside show()";
        // Showing uses the loaded advert up at once, before its first frame.
        EXPECT_FALSE(video.isLoaded());
        frames(sim, 1);
        // One frame lets the advert open, then 302 more, a little over 5 s, let it run to its end.
        frames(sim, 5 * 60 + 2);
        // Comparing the whole list checks the order and also that nothing extra arrived, such as a
        // reward after a skip.
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(sim.stage().shownCount(), 0u);
    }
}

TEST(PlatformSimulation, NoFillFailsToLoadAndEmptyUnitIsRefused) {
    PlatformSimulation sim;
    std::vector<std::string> messages;
    auto& video = sim.a().rewardBasedVideo();
    video.onAdFailedToLoad += [&](const std::string& m) { messages.push_back(m); };
    video.loadAd({}, "");
    frames(sim, 61);
    // Fill is switched off only now, so the first message can come from nothing but the empty unit
    // id.
    sim.a().settings().fill = false;
    video.loadAd({}, "unit");
    frames(sim, 61);
    EXPECT_FALSE(video.isLoaded());
    EXPECT_EQ(messages, (std::vector<std::string>{"Invalid request: empty ad unit id", "No fill"}));
}

TEST(PlatformSimulation, OverlayIsToldAndCloseButtonEndsWithoutReward) {
    PlatformSimulation sim;
    Overlay overlay;
    // The observer has to be in place before show() for the opening to be recorded.
    sim.stage().setObserver(&overlay);
    sim.b().settings().fill = true;
    sim.b().initialize("1234567", false);
    frames(sim, 61);
    ASSERT_TRUE(sim.b().isReady("rewardedVideo"));

    std::vector<AdNetworkBShowResult> results;
    sim.b().show("rewardedVideo", {[&](AdNetworkBShowResult r) { results.push_back(r); }});
    EXPECT_FALSE(sim.b().isReady("rewardedVideo"));
    // The overlay hears of the advert on the frame after show(), not from inside the call.
    frames(sim, 1);
    EXPECT_EQ(overlay.seen, (std::vector<std::string>{"shown AdNetworkB rewardedVideo 5"}));
    frames(sim, 60);
    ASSERT_EQ(sim.stage().onScreen().size(), 1u);
    // The 60 frames since the opening used 1 s of the advert's 5, which leaves 4. The tolerance of
    // 0.02 s is a little more than one frame.
    EXPECT_NEAR(sim.stage().onScreen()[0].secondsLeft, 4.0, 0.02);
    sim.stage().closeNow();
    EXPECT_TRUE(results.empty()) << "the close button's outcome comes from the frame loop";
    frames(sim, 1);
    EXPECT_EQ(results, (std::vector<AdNetworkBShowResult>{AdNetworkBShowResult::Skipped}));
    EXPECT_EQ(overlay.seen.back(), "closed AdNetworkB rewardedVideo");
    // Ten seconds outlast both the advert's full 5 s and a 1 s load. A second report at the
    // natural end would have arrived by now, and the placement has had time to fill again.
    frames(sim, 10 * 60);
    EXPECT_EQ(results.size(), 1u) << "a closed advert reports once";
    EXPECT_TRUE(sim.b().isReady("rewardedVideo")) << "the placement loads again after a show";
    sim.stage().closeNow();  // nothing on screen: nothing happens
}

TEST(PlatformSimulation, NetworkBReportsFailedForAPlacementThatIsNotReady) {
    PlatformSimulation sim;  // B has no fill by default
    sim.b().initialize("1234567", false);
    // Enough frames for a load to have ended, so the placement is unready for want of fill and not
    // because it is still loading.
    frames(sim, 61);
    std::vector<AdNetworkBShowResult> results;
    sim.b().show("rewardedVideo", {[&](AdNetworkBShowResult r) { results.push_back(r); }});
    // Even an immediate failure is held back for the next frame, as a real result is.
    EXPECT_TRUE(results.empty());
    frames(sim, 1);
    EXPECT_EQ(results, (std::vector<AdNetworkBShowResult>{AdNetworkBShowResult::Failed}));
}

TEST(PlatformSimulation, NetworkBRefusesAGameIdThatIsNotDigits) {
    PlatformSimulation sim;
    engine::LogCapture logs;
    sim.b().initialize("12a4", false);
    EXPECT_FALSE(sim.b().isInitialized());
    EXPECT_TRUE(logs.contains("AdNetworkB: the game id is not a string of decimal digits; not initialised"));
    // A refused id leaves the network open to a later call with a good one.
    sim.b().initialize("1234", false);
    EXPECT_TRUE(sim.b().isInitialized());
}

TEST(PlatformSimulation, NetworkCPaysOnlyAFinishedRewardedVideoAtItsLocation) {
    PlatformSimulation sim;
    sim.c().settings().fill = true;
    std::vector<std::string> completions;
    sim.c().didCompleteRewardedVideo += [&](const std::string& loc, int reward) {
        completions.push_back(loc + " " + std::to_string(reward));
    };
    sim.c().cacheRewardedVideo("Main Menu");
    sim.c().cacheInterstitial("Home Screen");
    frames(sim, 61);
    EXPECT_TRUE(sim.c().hasRewardedVideo("Main Menu"));
    // The two kinds of advert are cached apart: only an interstitial was asked for at this
    // location.
    EXPECT_FALSE(sim.c().hasRewardedVideo("Home Screen"));
    EXPECT_TRUE(sim.c().hasInterstitial("Home Screen"));
    sim.c().showInterstitial("Home Screen");
    sim.c().showRewardedVideo("Main Menu");
    EXPECT_FALSE(sim.c().hasRewardedVideo("Main Menu"));
    frames(sim, 6 * 60);
    // Both adverts were shown, but the list holds one entry: an interstitial reports no completion
    // here.
    EXPECT_EQ(completions, (std::vector<std::string>{"Main Menu 1"}));
}

TEST(PlatformSimulation, AppEventsInitRunsEveryWaitingCompletionAndTellsTheCoverHandler) {
    PlatformSimulation sim;
    int done = 0;
    std::vector<bool> shown;
    sim.appEvents().init([&] { ++done; }, [&](bool s) { shown.push_back(s); });
    // Called while the first initialisation is still running. Its completion waits with the first
    // one, and both run when the SDK is ready, so done goes from 0 to 2.
    sim.appEvents().init([&] { ++done; });
    // 29 frames are 0.483 s, under the 0.5 s of initialisation; two more make 0.517 s.
    frames(sim, 29);
    EXPECT_FALSE(sim.appEvents().isInitialized());
    EXPECT_EQ(done, 0);
    frames(sim, 2);
    EXPECT_TRUE(sim.appEvents().isInitialized());
    EXPECT_EQ(done, 2);
    sim.appEvents().setGameShown(false);
    frames(sim, 1);
    // The second init() gave no cover handler, and the one from the first call is still told,
    // once.
    EXPECT_EQ(shown, (std::vector<bool>{false}));
}

TEST(PlatformSimulation, BadSettingNamesItsKey) {
    {
        ScopedSetting bad("ads.sim.b.outcome", "maybe");
        // Caught by hand instead of with EXPECT_THROW, because the text of the error is checked
        // too.
        try {
            PlatformSimulation sim;
            ADD_FAILURE() << "no error";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("ads.sim.b.outcome"), std::string::npos) << e.what();
        }
    }
    // The override above ended with its block, so only this key can cause the throw. Settings are
    // checked as the simulation is constructed, before any network is used.
    ScopedSetting bad("ads.sim.c.loadSeconds", "-1");
    EXPECT_THROW(PlatformSimulation(), SettingsError);
}
