// The two analytics fronts over the simulated app-events SDK, and the local events log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScopedSetting.h"
#include "AdsTestWorld.h"
#include "ads/AnalyticsEvents.h"
#include "ads/GameAnalytics.h"
#include "ads/AppEventsFront.h"
#include "engine/Behaviour.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessDriver.h"

using Names = std::vector<std::string>;

namespace {

// The fixture adds one helper to AdsTestWorld. It reads the simulation's own record of calls, so a
// test can tell how often the SDK was asked to start, whoever asked.
class AnalyticsFrontsTest : public AdsTestWorld {
protected:
    // Counts the entries that equal "AppEvents.init" exactly, so an init() a test makes itself
    // counts like one made by a front. The const_cast is there only because a const helper calls
    // sim().
    int initCalls() const {
        int n = 0;
        for (const auto& c : const_cast<AnalyticsFrontsTest*>(this)->sim().calls()) n += c == "AppEvents.init";
        return n;
    }
};

}  // namespace

TEST_F(AnalyticsFrontsTest, SocialEventsBeforeInitialisationAreDroppedAndRestartIt) {
    AppEventsFront& social = AppEventsFront::Instance(world);
    EXPECT_EQ(initCalls(), 1);
    social.LogEvent("PlaySongEarly");
    // Making the front asked for the first initialisation. The early event finds the SDK not ready
    // and asks again, hence two.
    EXPECT_EQ(initCalls(), 2);
    EXPECT_FALSE(log.contains("GAME EVENT : PlaySongEarly"));

    seconds(1);  // initialisation takes 0.5 s
    ASSERT_TRUE(sim().appEvents().isInitialized());
    EXPECT_TRUE(sim().appEvents().loggedEvents().empty()) << "the early event is gone, not queued";
    EXPECT_TRUE(world.analytics().names(AppEventsFront::kFront).empty());

    social.LogEvent(AnalyticsEvents::playSong("song7"));
    EXPECT_TRUE(log.contains("GAME EVENT : PlaySongsong7"));
    EXPECT_EQ(sim().appEvents().loggedEvents(), Names{"PlaySongsong7"});
    EXPECT_EQ(world.analytics().names(AppEventsFront::kFront), Names{"PlaySongsong7"});
    // With the SDK ready, logging sends the event straight on, so the count stays at the two calls
    // from before.
    EXPECT_EQ(initCalls(), 2);
}

TEST_F(AnalyticsFrontsTest, ActivationComesAfterInitialisation) {
    AppEventsFront::Instance(world);
    // 0.4 s falls short of the 0.5 s that initialisation takes, and the next 0.2 s brings the
    // total to 0.6 s, past it. The two checks so bracket the moment of activation.
    seconds(0.4f);
    EXPECT_EQ(sim().appEvents().activations(), 0);
    seconds(0.2f);
    EXPECT_EQ(sim().appEvents().activations(), 1);
    // Two more seconds of frames show that activation does not repeat.
    seconds(2);
    EXPECT_EQ(sim().appEvents().activations(), 1);
}

TEST_F(AnalyticsFrontsTest, ActivationAtOnceWhenTheSdkIsAlreadyInitialised) {
    // The test starts the SDK itself, before any front exists. This is the single call that
    // initCalls() finds at the end, so the front made none.
    sim().appEvents().init({});
    seconds(1);
    ASSERT_TRUE(sim().appEvents().isInitialized());
    AppEventsFront::Instance(world);
    EXPECT_EQ(sim().appEvents().activations(), 1);
    EXPECT_EQ(initCalls(), 1);
}

TEST_F(AnalyticsFrontsTest, FailedInitialisationIsLogged) {
    // Must be set before the front is made, since Instance() starts the initialisation.
    sim().appEvents().settings().initSucceeds = false;
    AppEventsFront::Instance(world);
    seconds(1);
    EXPECT_TRUE(log.contains("Failed to initialize the app events SDK"));
    EXPECT_EQ(sim().appEvents().activations(), 0);
}

TEST_F(AnalyticsFrontsTest, SdkCoverStopsAndRestartsTheGameClock) {
    AppEventsFront& social = AppEventsFront::Instance(world);
    seconds(1);
    sim().appEvents().setGameShown(false);
    // The cover change reaches the front through the simulation's frame step, so a frame has to
    // run before the time scale is checked.
    frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const float before = engine::Time::time();
    seconds(1);
    // Exact equality is right here: at time scale 0 the frames of that second add nothing to the
    // game time.
    EXPECT_EQ(engine::Time::time(), before);
    sim().appEvents().setGameShown(true);
    frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // The argument tells whether the game is shown, whatever the method's name suggests: false
    // stops the clock and true starts it. Called directly, it acts without waiting for a frame.
    social.OnHideGame(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    social.OnHideGame(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(AnalyticsFrontsTest, CloudEventsAreRecordedWithTheirScore) {
    auto& cloud = GameAnalytics::Instance(world);
    cloud.LogEvent(AnalyticsEvents::earnStars(2, 12));
    cloud.LogEvent("score_event", 42);
    const auto& events = world.analytics().events();
    // ASSERT ends the test here if an event is missing, since the lines below index the list.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "earn_2start_level_12");
    EXPECT_EQ(events[0].front, "MyCloudAnalytics");
    EXPECT_TRUE(events[0].params.empty());
    // The two-argument LogEvent keeps its number under the key "score"; the plain event above has
    // no parameters at all.
    EXPECT_EQ(events[1].params.at("score"), 42);
}

namespace {
// Sends one catalogue event a second, as the game's senders do from their frame steps.
class EventEverySecond : public engine::Behaviour {
public:
    void onUpdate() override {
        elapsed += engine::Time::deltaTime();
        if (elapsed >= 1) {
            // Takes off one second instead of resetting to 0, so the part of a frame beyond the
            // second carries over and the events do not drift later. A step sends at most one
            // event.
            elapsed -= 1;
            GameAnalytics::Instance(gameObject().world()).LogEvent(AnalyticsEvents::startLevel(++sent));
        }
    }
    float elapsed = 0;
    int sent = 0;
};
}  // namespace

TEST_F(AnalyticsFrontsTest, HeadlessRunWritesEventsJsonl) {
    engine::HeadlessDriver driver(world, kDt);
    world.createObject("sender").addComponent<EventEverySecond>();
    // Made before the first 90 frames so that the SDK is ready by the time the social event is
    // logged; an earlier event would be dropped.
    AppEventsFront::Instance(world);
    driver.runFrames(90);
    AppEventsFront::Instance(world).LogEvent("PlaySongsong1");
    driver.runFrames(120);

    std::ifstream in(data.file("events.jsonl"));
    ASSERT_TRUE(in) << "no events.jsonl in the data folder";
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // The run lasts about 3.5 s: the sender writes at about 1, 2 and 3 s, and the social event
    // comes between the first two at 1.5 s, which makes four lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["front"], "MyCloudAnalytics");
    EXPECT_EQ(lines[0]["name"], "start_level_1");
    EXPECT_NEAR(lines[0]["time"].get<double>(), 1.0, 0.05);
    EXPECT_EQ(lines[1]["front"], "MySocialEvents");
    EXPECT_EQ(lines[1]["name"], "PlaySongsong1");
    EXPECT_NEAR(lines[1]["time"].get<double>(), 1.5, 0.05);
    EXPECT_EQ(lines[3]["name"], "start_level_3");
    // An event without parameters leaves the key out of its line instead of writing an empty
    // object.
    EXPECT_FALSE(lines[3].contains("params"));
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i]["time"].get<double>(), lines[i - 1]["time"].get<double>());
}

TEST_F(AnalyticsFrontsTest, LogFileSettingOffWritesNoFile) {
    {
        // The override lasts for this block only, so the event has to be logged inside it.
        ScopedSetting noFile("analytics.logFile", "false");
        GameAnalytics::Instance(world).LogEvent(AnalyticsEvents::GAME_START);
    }
    EXPECT_EQ(world.analytics().names(GameAnalytics::kFront), Names{"game_start"});
    EXPECT_FALSE(std::filesystem::exists(data.file("events.jsonl")));
}

TEST_F(AnalyticsFrontsTest, UnusableDataFolderWarnsOnceAndKeepsRecording) {
    // A plain file stands where the data folder should be, so no events.jsonl can be made under
    // that path.
    const std::string notAFolder = data.file("plain-file");
    std::ofstream(notAFolder) << "x";
    {
        ScopedSetting unusable("data.folder", notAFolder);
        GameAnalytics::Instance(world).LogEvent(AnalyticsEvents::GAME_START);
        // The second event is what tests "once": a warning for each failed write would give two.
        GameAnalytics::Instance(world).LogEvent(AnalyticsEvents::GAME_FAILED);
    }
    EXPECT_EQ(world.analytics().names(GameAnalytics::kFront), (Names{"game_start", "game_failed"}));
    size_t warnings = 0;
    for (const auto& l : log.lines())
        if (l.level == engine::LogLevel::Warning && l.text.find("analytics") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
}
