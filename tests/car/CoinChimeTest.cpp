// The coin chime in whole headless runs: each eaten coin gets one chime, timed on its beat on the
// song's clock, at the base speed and at 30 steps; a crashed run has no more chimes than coins
// eaten; the setting audio.coinSound turns them off.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "car/CarEvents.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "music/SoundManager.h"
#include "track/MusicDataList.h"

namespace {

struct ChimedRun {
    RunResult summary;
    std::vector<double> chimes;  // song times of the chimes timed and not taken back
    std::set<double> beats;      // the level's beats
};

ChimedRun run(LevelRunOptions o) {
    ChimedRun r;
    o.startup = false;
    o.beforeWorldEnds = [&r](engine::World& world) {
        SoundManager* player = SoundManager::of(world);
        ASSERT_TRUE(player && player->GetMusic());
        auto* voice = dynamic_cast<engine::headless::HeadlessVoice*>(player->GetMusic()->voice());
        ASSERT_TRUE(voice);
        r.chimes = voice->timedOneShots();
        if (MusicData* entry = MusicDataList::of(world)->forLevel(player->levelData))
            for (const auto& b : entry->musicTimeLines) r.beats.insert(static_cast<double>(b.timeline));
    };
    r.summary = runLevel(o);
    return r;
}

class CoinChimeTest : public ::testing::Test {
protected:
    CoinChimeTest() { engine::log::setStderrEnabled(false); }
    ~CoinChimeTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

}  // namespace

TEST_F(CoinChimeTest, EachEatenCoinChimesOnceOnItsBeatAndACrashedRunNoMore) {
    struct Case {
        const char* what;
        bool autoplay;
        int speedSteps;
    };
    for (Case c : {Case{"won", true, 0}, Case{"won at speed", true, 30}, Case{"crashed, no input", false, 0}}) {
        SCOPED_TRACE(c.what);
        LevelRunOptions o;
        o.autoplay = c.autoplay;
        o.speedStepsBeforeStart = c.speedSteps;
        ChimedRun r = run(o);
        ASSERT_GT(r.summary.coins, 0);
        EXPECT_EQ(static_cast<int>(r.chimes.size()), r.summary.coins);
        std::set<double> distinct(r.chimes.begin(), r.chimes.end());
        EXPECT_EQ(distinct.size(), r.chimes.size());
        for (double t : r.chimes) EXPECT_TRUE(r.beats.count(t)) << "a chime at " << t << " s is on no beat";
    }
}

// A crash takes back a chime timed for a coin the car has not reached yet.
TEST_F(CoinChimeTest, ACrashTakesBackTheChimeOfTheCoinAhead) {
    LevelRunOptions o;
    o.startup = false;
    bool pendingSeen = false, takenBack = false;
    o.afterFrame = [&](engine::World& world) {
        engine::AudioSource* music = SoundManager::of(world)->GetMusic();
        auto* voice = dynamic_cast<engine::headless::HeadlessVoice*>(music->voice());
        const double now = music->timeAsDouble();
        auto ahead = [&] {
            auto t = voice->timedOneShots();
            return std::count_if(t.begin(), t.end(), [now](double at) { return at > now; });
        };
        if (ahead() == 0) return true;
        pendingSeen = true;
        CarEvents::of(world).crashed.invoke();
        takenBack = ahead() == 0;
        return false;
    };
    runLevel(o);
    EXPECT_TRUE(pendingSeen);
    EXPECT_TRUE(takenBack);
}

TEST_F(CoinChimeTest, TheSettingOffSilencesIt) {
    ScopedSetting off("audio.coinSound", "false");
    ChimedRun r = run(LevelRunOptions{});
    EXPECT_GT(r.summary.coins, 0);
    EXPECT_TRUE(r.chimes.empty());
}
