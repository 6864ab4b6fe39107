// The music player: the on-beat test, loading a level's song, pausing and restarting it, the
// menu music sequence, the fade-out and the mute switch remembered across launches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "TestDataFolder.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "music/FadeOut.h"
#include "music/SongClips.h"
#include "music/SoundManager.h"
#include "music/SwitchSoundToggle.h"
#include "track/MusicDataList.h"
#include "track/TrackSeams.h"

namespace {

// One world holding a music player, its song and menu sources and the sound switch. The music
// list has two levels: level 1 "one" (beats at 1, 2, 3 s, clip 10 s) and level 2 "two" (no clip).
class MusicWorld {
public:
    explicit MusicWorld(bool withSwitch = true) {
        auto list = std::make_shared<MusicDataList>();
        list->entries.push_back(MusicData::ofBeats("one", std::vector<float>{1, 2, 3}));
        list->entries.push_back(MusicData::ofBeats("two", std::vector<float>{0.5f}));
        MusicDataList::setFor(world, list);
        SongClips::of(world).put("Music/one", engine::AudioClip::makeSilent("one", 10));
        // Built as a scene, so the fields are bound before the creation hooks run.
        world.registerScene("Menu", [this, withSwitch](engine::World&) { build(withSwitch); });
        world.loadScene("Menu");
        driver.runFrame();
    }

    engine::World world;
    engine::HeadlessDriver driver{world};
    SoundManager* player = nullptr;
    engine::ui::Image* image = nullptr;
    engine::ui::Toggle* toggle = nullptr;
    SwitchSoundToggle* switcher = nullptr;

private:
    void build(bool withSwitch) {
        auto& go = world.createObject("SoundManager");
        player = &go.addComponent<SoundManager>();
        player->music = &world.createObject("music", &go.transform()).addComponent<engine::AudioSource>();
        player->musicBg = &world.createObject("musicBg", &go.transform()).addComponent<engine::AudioSource>();
        player->musicBgClips = {engine::AudioClip::makeSilent("menuA", 30), engine::AudioClip::makeSilent("menuB", 45)};
        if (!withSwitch) return;
        auto& toggleGo = world.createObject("soundToggle");
        image = &toggleGo.addComponent<engine::ui::Image>();
        toggle = &toggleGo.addComponent<engine::ui::Toggle>();
        switcher = &toggleGo.addComponent<SwitchSoundToggle>();
        switcher->_toggle = toggle;
        switcher->s_isOnSound = engine::Sprite("soundOn");
        switcher->s_noSound = engine::Sprite("soundOff");
        player->_soundToggle = switcher;
    }
};

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() { scene.emplace(); }
    ~SoundManagerTest() override { scene.reset(); }
    SoundManager& player() { return *scene->player; }
    engine::AudioSource& music() { return *scene->player->music; }
    void seconds(float s) { scene->driver.runFrames(static_cast<int>(s * 60 + 0.5f)); }

    TestDataFolder data;
    engine::LogCapture log;
    std::optional<MusicWorld> scene;
};

TEST_F(SoundManagerTest, JudgeCoinTimingAgainstTheNearestBeat) {
    player().PlaySongAtLevel(1, false);
    struct Case {
        const char* name;
        float songTime;
        int want;
        bool slow;  // the log line ends with " slow"
    };
    const Case cases[] = {
        {"0.05 s after a beat", 2.05f, 0, false},
        {"0.05 s before a beat", 1.95f, 0, false},
        {"0.3 s after a beat", 2.3f, 1, false},
        {"0.3 s before a beat", 1.7f, -1, true},
        {"before the first beat", 0.2f, -1, true},
        {"after the last beat", 8.0f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        player().PlayMusicAt(c.songTime);
        EXPECT_EQ(player().JudgeCoinTiming(), c.want);
        auto lines = log.texts();
        ASSERT_FALSE(lines.empty());
        if (c.want == 0) {
            EXPECT_EQ(lines.back().rfind("Sai nhac", 0), std::string::npos);
        } else {
            EXPECT_EQ(lines.back().rfind("Sai nhac...........", 0), 0u) << lines.back();
            EXPECT_EQ(lines.back().ends_with(" slow"), c.slow) << lines.back();
        }
    }
    // The distance to the nearest beat is in the line: 0.3 s before beat 2.
    player().PlayMusicAt(1.75f);
    player().JudgeCoinTiming();
    EXPECT_TRUE(log.contains("Sai nhac...........0.25 slow"));
}

TEST_F(SoundManagerTest, JudgeCoinTimingReadsTheClockInsideAFrame) {
    player().PlaySongAtLevel(1, false);
    player().PlayMusicAt(0);
    seconds(1.95f);
    EXPECT_EQ(player().JudgeCoinTiming(), 0);
    seconds(0.4f);  // 2.35 s: past beat 2
    EXPECT_EQ(player().JudgeCoinTiming(), 1);
}

TEST_F(SoundManagerTest, LoadingALevelsSong) {
    music().setPitch(1.2f);
    EXPECT_EQ(player().PlaySongAtLevel(1, false), "one");
    EXPECT_TRUE(log.contains("Play music: 1 - 2"));
    EXPECT_TRUE(log.contains("Play music: one"));
    ASSERT_TRUE(music().clip());
    EXPECT_EQ(music().clip()->name(), "one");
    EXPECT_EQ(player().GetMusicLength(), 10.0f);
    EXPECT_EQ(music().pitch(), 1.0f);  // a new song undoes the last run's ramp
    EXPECT_FALSE(music().isPlaying());

    // Level 2 has no clip: the song source keeps its clip and length.
    EXPECT_EQ(player().PlaySongAtLevel(2, false), "two");
    EXPECT_EQ(music().clip()->name(), "one");
    EXPECT_EQ(player().GetMusicLength(), 10.0f);
    EXPECT_EQ(player().levelData, 2);

    // Beyond the list: a random entry's name; level 3 (within the unlocked four) from resources,
    // level 7 from a downloaded file, which has no entry to be found by.
    log.clear();
    std::string name = player().PlaySongAtLevel(3, false);
    EXPECT_TRUE(name == "one" || name == "two");
    EXPECT_FALSE(log.contains("Play music: " + name));
    log.clear();
    player().PlaySongAtLevel(7, true);
    seconds(0.1f);
    EXPECT_TRUE(log.contains("no music entry for level 7: no song to load"));
    EXPECT_FALSE(music().isPlaying());
}

TEST_F(SoundManagerTest, ThePlayerServesTheTrackBuilder) {
    ASSERT_TRUE(TrackSeams::get().playSongAtLevel);
    TrackSeams::get().playSongAtLevel(1, false);
    EXPECT_EQ(player().levelData, 1);
    EXPECT_EQ(music().clip()->name(), "one");
    scene->world.destroyImmediate(player().gameObject());
    EXPECT_FALSE(TrackSeams::get().playSongAtLevel);
}

TEST_F(SoundManagerTest, PauseResumeAndRestart) {
    player().PlaySongAtLevel(1, false);
    // A pause and resume before the car has started the song leave it silent.
    player().PauseMusic();
    player().ResumeMusic();
    EXPECT_FALSE(music().isPlaying());
    player().PlayMusicAt(2.5f);
    EXPECT_TRUE(log.contains("LogCurrentTime 2.5"));
    seconds(1);
    EXPECT_NEAR(music().time(), 3.5f, 1e-3f);
    player().PauseMusic();
    seconds(2);
    EXPECT_NEAR(music().time(), 3.5f, 1e-3f);
    player().ResumeMusic();
    seconds(0.5f);
    EXPECT_NEAR(music().time(), 4.0f, 1e-3f);
    // The finish line starts the song over while the run goes on.
    player().PlayNextSong();
    EXPECT_TRUE(log.contains("musicTime 0"));
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(music().time(), 0.0f);
    player().StopMusic();
    EXPECT_FALSE(music().isPlaying());
    player().ResumeMusic();  // a stopped song (the run's end) stays stopped
    EXPECT_FALSE(music().isPlaying());
}

TEST_F(SoundManagerTest, PitchSpeedsTheSongClock) {
    player().PlaySongAtLevel(1, false);
    player().PlayMusicAt(0);
    for (int i = 0; i < 4; ++i) player().OnIncreaseSpeed(1.008f);
    EXPECT_NEAR(music().pitch(), 1.0324f, 1e-4f);
    seconds(5);
    EXPECT_NEAR(music().time(), 5 * music().pitch(), 1e-3f);
    // The song clock is real time: a paused game (time scale 0) does not stop it.
    engine::Time::setTimeScale(0);
    seconds(1);
    engine::Time::setTimeScale(1);
    EXPECT_NEAR(music().time(), 6 * music().pitch(), 1e-3f);
}

TEST_F(SoundManagerTest, NextSongWithoutAClipLoadsLevelOne) {
    ASSERT_FALSE(music().clip());
    player().PlayNextSong();
    EXPECT_EQ(player().levelData, 1);
    ASSERT_TRUE(music().clip());
    EXPECT_FALSE(music().isPlaying());  // a clip from the resources is not started
}

TEST_F(SoundManagerTest, MenuMusicRunsAsAnEndlessRandomSequence) {
    auto& bg = *player().musicBg;
    ASSERT_TRUE(bg.isPlaying());  // started before the first frame
    ASSERT_TRUE(bg.clip());
    EXPECT_TRUE(player().isInvoking("PlayBgMusic"));
    const float first = bg.clip()->length();
    seconds(first - 0.5f);
    EXPECT_GT(bg.time(), first - 1);
    seconds(1);
    EXPECT_TRUE(bg.isPlaying());
    EXPECT_LT(bg.time(), 1.0f);  // the next clip has begun
    // Starting the song's sequence stops the menu music and its schedule.
    player().PlayNextSong();
    EXPECT_FALSE(bg.isPlaying());
    EXPECT_FALSE(player().isInvoking("PlayBgMusic"));
    // And the menu music stops the song.
    player().PlayBgMusic();
    EXPECT_FALSE(music().isPlaying());
    EXPECT_TRUE(bg.isPlaying());
}

TEST_F(SoundManagerTest, FadeOutStopsAndRestoresTheVolume) {
    auto& crash = scene->world.createObject("crash").addComponent<engine::AudioSource>();
    crash.setClip(engine::AudioClip::makeSilent("crash", 5));
    crash.setVolume(0.8f);
    crash.play();
    FadeOut(crash, 1);
    seconds(0.5f);
    EXPECT_NEAR(crash.volume(), 0.4f, 0.02f);
    EXPECT_TRUE(crash.isPlaying());
    engine::Time::setTimeScale(0);  // the fade runs on game time
    seconds(2);
    EXPECT_TRUE(crash.isPlaying());
    engine::Time::setTimeScale(1);
    seconds(0.55f);
    EXPECT_FALSE(crash.isPlaying());
    EXPECT_FLOAT_EQ(crash.volume(), 0.8f);
}

TEST_F(SoundManagerTest, MuteIsRememberedAcrossARestart) {
    EXPECT_TRUE(scene->toggle->isOn());  // a fresh install has sound on
    EXPECT_EQ(scene->image->sprite.name, "soundOn");
    EXPECT_EQ(scene->world.listener().volume(), 1.0f);

    scene->toggle->click();  // the player switches sound off
    EXPECT_EQ(scene->world.listener().volume(), 0.0f);
    EXPECT_EQ(data.store().getInt("mutedGame"), 1);
    EXPECT_EQ(scene->image->sprite.name, "soundOff");

    // Quit and start again: a new world (at full volume), the store read back from its file.
    scene.reset();
    const std::string file = data.store().filePath();
    data.store().close();
    data.store().open(file);
    scene.emplace();
    EXPECT_FALSE(scene->toggle->isOn());
    EXPECT_EQ(scene->image->sprite.name, "soundOff");
    EXPECT_EQ(scene->world.listener().volume(), 0.0f);

    // A scene without the switch still starts muted.
    scene.reset();
    scene.emplace(false);
    EXPECT_EQ(scene->world.listener().volume(), 0.0f);
    scene.reset();
    scene.emplace();

    scene->switcher->SetToggleActive(true);
    EXPECT_EQ(scene->world.listener().volume(), 1.0f);
    EXPECT_EQ(data.store().getInt("mutedGame"), 0);
    EXPECT_EQ(scene->image->sprite.name, "soundOn");
}

}  // namespace
