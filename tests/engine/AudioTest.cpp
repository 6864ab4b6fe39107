// The headless song clock: real frame time x pitch while playing, pause, stop, the clip's end,
// looping, reads inside physics steps; volume, mute and the listener.
#include <gtest/gtest.h>

#include <vector>

#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessDriver.h"

using namespace engine;

namespace {

struct AudioFixture : ::testing::Test {
    World world;
    HeadlessDriver driver{world, 0.125f};
    AudioSource& song = world.createObject("music").addComponent<AudioSource>();
    AudioFixture() { song.setClip(AudioClip::makeSilent("song", 10)); }
};

using AudioTest = AudioFixture;

TEST_F(AudioTest, ClockRunsOnRealTimeTimesPitch) {
    song.play();
    driver.runFrames(8);
    song.setPitch(1.5f);  // from 1 s on (nothing read the clock before the change)
    driver.runFrames(8);
    EXPECT_NEAR(song.time(), 2.5, 1e-5);
    // The game's pause (time scale 0) does not stop the clock: the game pauses the source itself.
    Time::setTimeScale(0);
    driver.runFrames(8);
    EXPECT_NEAR(song.time(), 4.0, 1e-5);
}

TEST_F(AudioTest, PauseHoldsStopRewindsAndPlayGoesOnFromThePosition) {
    song.play();
    driver.runFrames(4);
    song.pause();
    EXPECT_FALSE(song.isPlaying());
    driver.runFrames(8);
    EXPECT_NEAR(song.time(), 0.5, 1e-5);
    song.unPause();
    driver.runFrames(4);
    EXPECT_NEAR(song.time(), 1.0, 1e-5);
    song.play();  // already playing: goes on
    EXPECT_NEAR(song.time(), 1.0, 1e-5);
    song.stop();
    EXPECT_FALSE(song.isPlaying());
    EXPECT_EQ(song.time(), 0);
    // A set time then play starts there (a checkpoint restart), also while playing.
    song.setTime(6.25f);
    song.play();
    driver.runFrames(2);
    EXPECT_NEAR(song.time(), 6.5, 1e-5);
    song.setTime(3);
    EXPECT_NEAR(song.time(), 3, 1e-5);
    EXPECT_TRUE(song.isPlaying());
}

TEST_F(AudioTest, ClipEndStopsUnlessLooping) {
    song.setClip(AudioClip::makeSilent("short", 1.0f));
    song.play();
    driver.runFrames(10);  // 1.25 s
    EXPECT_FALSE(song.isPlaying());
    EXPECT_EQ(song.time(), 0);
    song.setLoop(true);
    song.play();
    driver.runFrames(10);
    EXPECT_TRUE(song.isPlaying());
    EXPECT_NEAR(song.time(), 0.25, 1e-5);
}

TEST_F(AudioTest, TimeReadInsidePhysicsStepsIsThatStepsTime) {
    struct Reader : Behaviour {
        AudioSource* src = nullptr;
        std::vector<float> seen, at;
        void onFixedUpdate() override {
            seen.push_back(src->time());
            at.push_back(Time::fixedTime());
        }
    };
    auto& reader = world.createObject("reader").addComponent<Reader>();
    reader.src = &song;
    song.setPitch(2);
    song.play();          // at real time 0
    driver.setDt(0.1f);   // five physics steps of 0.02 s per frame
    driver.runFrames(3);
    ASSERT_EQ(reader.seen.size(), 15u);
    for (size_t i = 0; i < reader.seen.size(); ++i) EXPECT_NEAR(reader.seen[i], 2 * reader.at[i], 1e-4) << i;
}

TEST_F(AudioTest, VolumeMuteOneShotsAndListener) {
    auto& voice = static_cast<headless::HeadlessVoice&>(*song.voice());
    song.setVolume(1.7f);
    EXPECT_EQ(song.volume(), 1.0f);
    song.setVolume(0.4f);
    song.setMute(true);
    EXPECT_EQ(voice.gain(), 0.0f);
    song.setMute(false);
    EXPECT_FLOAT_EQ(voice.gain(), 0.4f);

    song.playOneShot(AudioClip::makeSilent("star", 0.5f));
    EXPECT_EQ(song.oneShotsPlaying(), 1);
    EXPECT_FALSE(song.isPlaying());  // a one-shot leaves the source's own clip alone
    driver.runFrames(5);
    EXPECT_EQ(song.oneShotsPlaying(), 0);

    world.listener().setVolume(0);
    EXPECT_EQ(world.listener().volume(), 0.0f);
    world.listener().setVolume(3);
    EXPECT_EQ(world.listener().volume(), 1.0f);
}

TEST_F(AudioTest, BadValuesAreRefusedWithAnError) {
    LogCapture logs;
    song.setPitch(-1);
    EXPECT_EQ(song.pitch(), 1.0f);
    song.setTime(12);  // beyond the 10 s clip: clamped to its end
    EXPECT_NEAR(song.time(), 10, 1e-5);
    EXPECT_EQ(logs.lines().size(), 2u);
    auto none = AudioClip::makeSilent("bad", -3);
    EXPECT_EQ(none->length(), 0);
    EXPECT_EQ(logs.lines().size(), 3u);
}

TEST_F(AudioTest, DisablingStopsAndPlayOnAwakePlaysOnEnable) {
    song.play();
    driver.runFrames(2);
    song.setEnabled(false);
    EXPECT_FALSE(song.isPlaying());
    song.autoPlay = true;
    song.setEnabled(true);
    EXPECT_TRUE(song.isPlaying());
}

}  // namespace
