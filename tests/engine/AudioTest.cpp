// The headless song clock: real frame time x pitch while playing, pause, stop, the clip's end,
// looping, reads inside physics steps and at an input event's moment; volume, mute and the listener.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/Input.h"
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

TEST_F(AudioTest, AnInputEventKeepsItsMomentInTheFrameAndTheSongTimeItCameAt) {
    song.play();
    song.setPitch(1.5f);
    driver.runFrames(8);  // song at 1.5 s
    // Pressed 0.05 s before the frame (0.125 s long), let go of before it began: the frame's start.
    world.input().pointerPressed({1, 1}, 0.05);
    world.input().pointerReleased({1, 1}, 0.4);
    driver.runFrames(1);
    ASSERT_TRUE(Input::pointerDown());
    ASSERT_TRUE(Input::pointerUp());
    EXPECT_DOUBLE_EQ(Input::pointerDownMoment(), 1.125 - 0.05);
    EXPECT_DOUBLE_EQ(Input::pointerUpMoment(), 1.0);
    EXPECT_NEAR(song.timeAtMoment(Input::pointerDownMoment()), 1.6875 - 0.05 * 1.5, 1e-6);
    EXPECT_NEAR(song.timeAtMoment(Input::pointerUpMoment()), 1.5, 1e-6);
    // An event stamped now, or none: the frame's end.
    world.input().pointerPressed({1, 1});
    driver.runFrames(1);
    EXPECT_DOUBLE_EQ(Input::pointerDownMoment(), 1.25);
    EXPECT_DOUBLE_EQ(Input::pointerUpMoment(), 1.25);
    // A song that stands reads where it stands.
    song.pause();
    EXPECT_NEAR(song.timeAtMoment(1.2), song.timeAsDouble(), 1e-9);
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

namespace {

// Twenty seconds of a tone written by libsndfile in `format`; returns the file's path.
std::string writeTone(const std::string& path, int format) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    std::vector<float> tone(20 * 44100);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.06f);
    sf_writef_float(sf, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(sf);
    return path;
}

}  // namespace

// A sound file cut short reads without a word from the decoder (a shorter WAV, an OGG of no
// length): it is refused with an error naming the file and the fault; whole files load.
TEST(AudioClipFile, ACutShortFileIsRefusedNamingTheFileAndTheFault) {
    const std::string dir = ::testing::TempDir() + "/beatsling-cut-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    struct Case {
        std::string name;
        int format;
        std::string says;
    };
    for (const Case& c : {Case{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "its header promises 1764044 bytes and it holds 588014"},
                          Case{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "its length cannot be read (it ends part way)"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTone(dir + "/" + c.name, c.format);
        LogCapture log;
        auto whole = AudioClip::fromFile(path);
        ASSERT_TRUE(whole);
        EXPECT_NEAR(whole->length(), 20.0f, 1e-3f);
        EXPECT_TRUE(AudioClip::decodes(path));
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
        EXPECT_EQ(AudioClip::fromFile(path), nullptr);
        EXPECT_TRUE(log.contains("sound file " + path + " is cut short or damaged: " + c.says))
            << testing::PrintToString(log.texts());
    }
    std::filesystem::remove_all(dir);
}
