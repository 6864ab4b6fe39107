// The OpenAL backend on a loopback device: OpenAL's own mixer, run only as far as the test renders,
// so the sound it makes and the clock it reports are checked frame by frame without a sound card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ScopedPlatform.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/openal/OpenALAudio.h"

using namespace engine;
using engine::openal::OpenALAudio;
using engine::openal::OpenALOptions;

namespace {

constexpr int kRate = 48000;
constexpr int kClipRate = 44100;

// Clicks (a short full-scale square burst) every `every` seconds, silence between.
AudioClipPtr clicks(float seconds, float every) {
    auto clip = std::make_shared<AudioClip>("clicks", seconds, kClipRate, 1);
    std::vector<float> s(static_cast<size_t>(seconds * kClipRate), 0.0f);
    for (double t = 0; t < seconds; t += every) {
        size_t at = static_cast<size_t>(std::llround(t * kClipRate));
        for (size_t i = 0; i < 200 && at + i < s.size(); ++i) s[at + i] = (i / 10) % 2 ? 0.9f : -0.9f;
    }
    clip->setSamples(std::move(s));
    return clip;
}

// Sample indices where the output rises out of silence.
std::vector<size_t> onsets(const std::vector<float>& stereo) {
    std::vector<size_t> out;
    size_t quietSince = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
        if (std::abs(stereo[i * 2]) > 0.05f) {
            if (i - quietSince > 2000 || out.empty()) out.push_back(i);
            quietSince = i;
        }
    }
    return out;
}

struct OpenALFixture : ::testing::Test {
    OpenALAudio* audio = nullptr;
    std::vector<float> heard;  // everything rendered, stereo

    // Each kept while the test runs: the worlds made on it may outlive the next choice.
    std::vector<std::unique_ptr<ScopedPlatform>> platforms;

    void SetUp() override { open({}); }
    void TearDown() override {
        while (!platforms.empty()) platforms.pop_back();
    }

    // Chooses the platform of the worlds made from now on: headless, with the device on its loopback.
    void open(OpenALOptions o) {
        o.loopback = true;
        o.loopbackFrequency = kRate;
        auto backend = std::make_unique<OpenALAudio>(o);
        audio = backend.get();
        platforms.push_back(std::make_unique<ScopedPlatform>(ScopedPlatform::headlessWithSound(std::move(backend))));
    }
    void render(double seconds) {
        size_t frames = static_cast<size_t>(std::llround(seconds * kRate));
        size_t at = heard.size();
        heard.resize(at + frames * 2);
        audio->render(heard.data() + at, static_cast<int>(frames));
    }
    // Renders the frame's sound, then runs the frame.
    void frames(HeadlessDriver& d, int n) {
        for (int i = 0; i < n; ++i) {
            render(d.dt());
            d.runFrame();
        }
    }
};

using OpenALAudioTest = OpenALFixture;

}  // namespace

TEST_F(OpenALAudioTest, FiveSecondsAtARaisedPitchSoundAndReadInTime) {
    ASSERT_TRUE(audio->hasDevice());
    World world;
    HeadlessDriver driver{world, 1.0f / 60};
    auto& song = world.createObject("music").addComponent<AudioSource>();
    song.setClip(clicks(8, 0.5f));
    const float pitch = 1.008f * 1.008f * 1.008f * 1.008f;
    song.setPitch(pitch);
    song.play();
    std::vector<double> reads;
    while (reads.empty() || reads.back() < 5.0) {
        frames(driver, 1);
        reads.push_back(song.timeAsDouble());
        ASSERT_LT(reads.size(), 400u);
    }
    EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
    // The clock against the frames: the song moved on pitch x real time.
    double real = static_cast<double>(reads.size()) / 60;
    EXPECT_NEAR(reads.back(), real * pitch, 0.002);
    // The sound against the clock: click k (at song time k/2) came out at k/2/pitch seconds.
    auto at = onsets(heard);
    ASSERT_GE(at.size(), 10u);
    for (size_t k = 0; k < 10; ++k)
        EXPECT_NEAR(static_cast<double>(at[k]) / kRate, k * 0.5 / pitch, 0.001) << "click " << k;
}

namespace {

// A sine of `hz` at a quiet level.
AudioClipPtr tone(float seconds, double hz) {
    auto clip = std::make_shared<AudioClip>("tone", seconds, kClipRate, 1);
    std::vector<float> s(static_cast<size_t>(seconds * kClipRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * hz * i / kClipRate));
    clip->setSamples(std::move(s));
    return clip;
}

// The strongest frequency (300 to 800 Hz) of the left channel between two moments, from a
// Hann-windowed spectrum in 1 Hz steps, refined between the steps by a parabola.
double frequency(const std::vector<float>& stereo, double from, double to) {
    size_t a = static_cast<size_t>(from * kRate), n = static_cast<size_t>((to - from) * kRate);
    if ((a + n) * 2 > stereo.size()) return 0;
    auto power = [&](double hz) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
            double ph = 2 * M_PI * hz * static_cast<double>(i) / kRate;
            re += w * stereo[(a + i) * 2] * std::cos(ph);
            im -= w * stereo[(a + i) * 2] * std::sin(ph);
        }
        return re * re + im * im;
    };
    double best = 300, bestPower = 0;
    for (double hz = 300; hz <= 800; hz += 1) {
        double p = power(hz);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    double l = power(best - 1), r = power(best + 1), den = l - 2 * bestPower + r;
    return den < 0 ? best + 0.5 * (l - r) / den : best;
}

}  // namespace

// Through the stretcher the song runs at the speed and keeps its pitch; without it (the setting
// off) the pitch rises with the speed. Either way each click sounds when the clock reads its
// song time, also across speed steps taken while playing.
TEST_F(OpenALAudioTest, KeepingPitchTheSpeedChangesTheTempoOnlyAndTheClockStaysOnTheSound) {
    struct Case {
        float speed;
        bool keepPitch;
        bool steps;  // x1.008 every half second
    };
    // Below 1: a practice run's slower speeds.
    for (Case c : {Case{1.0f, true, false}, Case{1.08f, true, false}, Case{1.27f, true, false},
                   Case{1.0f, true, true}, Case{1.27f, false, false}, Case{0.75f, true, false}, Case{0.5f, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << (c.keepPitch ? " keeping pitch" : " pitched")
                                          << (c.steps ? " in steps" : ""));
        heard.clear();
        open({});
        World world;
        HeadlessDriver driver{world, 1.0f / 60};
        auto& song = world.createObject("music").addComponent<AudioSource>();
        auto& sine = world.createObject("sine").addComponent<AudioSource>();
        song.setClip(clicks(12, 0.5f));
        sine.setClip(tone(12, 441));
        for (AudioSource* s : {&song, &sine}) {
            s->setKeepPitch(c.keepPitch);
            s->setPitch(c.speed);
        }
        sine.setVolume(0);  // heard on its own below
        song.play();
        std::vector<double> reads;
        float speed = c.speed;
        // At least 6 s of song (ten clicks and more), and 6 s of sound.
        const double seconds = 6.0 / std::min(1.0f, c.speed);
        while (reads.size() < static_cast<size_t>(seconds * 60)) {
            if (c.steps && reads.size() % 30 == 29) {
                speed *= 1.008f;
                song.setPitch(speed);
            }
            frames(driver, 1);
            reads.push_back(song.timeAsDouble());
        }
        EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
        if (!c.steps) {
            EXPECT_NEAR(reads.back(), seconds * c.speed, 0.003);
        }
        // Read j was taken with (j + 1) / 60 s rendered.
        auto clockAt = [&](double t) {
            double j = t * 60 - 1;
            if (j <= 0) return reads.front() * std::max(0.0, t * 60);
            size_t i = std::min(static_cast<size_t>(j), reads.size() - 2);
            return reads[i] + (reads[i + 1] - reads[i]) * (j - static_cast<double>(i));
        };
        auto at = onsets(heard);
        ASSERT_GE(at.size(), 10u);
        // At half speed the stretched clicks begin up to 8.4 ms of song (17 ms heard) before their
        // place, as measured here: inside a perfect release's window still.
        const double clickSeconds = !c.keepPitch ? 0.002 : c.speed < 0.6f ? 0.009 : 0.003;
        if (std::getenv("CLICKS"))
            for (size_t k = 1; k < at.size(); ++k) std::printf("%zu:%.2f ", k, (clockAt(static_cast<double>(at[k]) / kRate) - 0.5 * k) * 1000);
        for (size_t k = 1; k < at.size() && k < 11; ++k)
            EXPECT_NEAR(clockAt(static_cast<double>(at[k]) / kRate), 0.5 * static_cast<double>(k),
                        clickSeconds)
                << "click " << k;
        // The sine alone: its pitch kept, or raised by the speed.
        song.stop();
        sine.setVolume(1);
        sine.play();
        size_t from = heard.size() / 2;
        frames(driver, 60);
        double hz = frequency(heard, static_cast<double>(from) / kRate + 0.2, static_cast<double>(from) / kRate + 0.7);
        EXPECT_NEAR(hz, c.keepPitch ? 441 : 441 * c.speed, 1.0);
    }
}

// A one-shot timed on the song's clock begins on the song's sample at its time (through the
// stretcher or at a pitch), whenever it was asked for; one cancelled before it sounds, or one
// left pending by a pause, makes no sound.
TEST_F(OpenALAudioTest, ATimedOneShotSoundsOnTheSongsSampleAtItsTime) {
    for (bool keepPitch : {true, false}) {
        SCOPED_TRACE(keepPitch ? "keeping pitch" : "pitched");
        heard.clear();
        open({});
        World world;
        HeadlessDriver driver{world, 1.0f / 60};
        auto& song = world.createObject("music").addComponent<AudioSource>();
        song.setClip(clicks(12, 1.0f));  // clicks on the whole seconds
        song.setKeepPitch(keepPitch);
        song.setPitch(1.27f);
        song.play();
        auto shot = clicks(0.05f, 1);
        std::vector<double> reads;
        auto step = [&](int n) {
            for (int i = 0; i < n; ++i) {
                frames(driver, 1);
                reads.push_back(song.timeAsDouble());
            }
        };
        step(20);
        // Asked for well ahead, just ahead (less than a frame) and once passed.
        EXPECT_NE(song.playOneShotAt(shot, 1.5), 0);
        step(40);
        EXPECT_NE(song.playOneShotAt(shot, song.timeAsDouble() + 0.01), 0);
        step(30);
        int cancelled = song.playOneShotAt(shot, 3.5);
        step(30);
        song.cancelOneShot(cancelled);
        song.playOneShotAt(shot, 4.5);
        step(50);
        song.pause();  // before 4.5: it never sounds
        step(30);
        auto clockAt = [&](double t) {
            double j = t * 60 - 1;
            size_t i = std::min(static_cast<size_t>(std::max(0.0, j)), reads.size() - 2);
            return reads[i] + (reads[i + 1] - reads[i]) * (j - static_cast<double>(i));
        };
        // Song time of every sound heard: the clicks on whole seconds and the shots between.
        std::vector<double> songTimes;
        for (size_t at : onsets(heard)) songTimes.push_back(clockAt(static_cast<double>(at) / kRate));
        ASSERT_GE(songTimes.size(), 5u);
        std::vector<double> shots;
        for (double t : songTimes)
            if (std::abs(t - std::round(t)) > 0.05) shots.push_back(t);
        ASSERT_EQ(shots.size(), 2u);
        // The one asked for 10 ms ahead sounds on its time too (the clock reads what the device
        // puts out, which is where its mixing is on a loopback device).
        EXPECT_NEAR(shots[0], reads[59] + 0.01, 0.001);
        EXPECT_NEAR(shots[1], 1.5, 0.001);
        EXPECT_EQ(song.oneShotsPlaying(), 0);
    }
}

// A stopped song that keeps its pitch is queued from where it will start as it is set (while the
// scene loads), so starting it stretches nothing then: it sounds and reads exactly as a song whose
// start stretched its first buffers (here, one sent there while it played).
TEST_F(OpenALAudioTest, AQueuedStoppedSongStartsAsOneThatStretchedAtItsStart) {
    auto run = [&](bool queuedAhead) {
        heard.clear();
        open({});
        World world;
        HeadlessDriver driver{world, 1.0f / 60};
        auto& song = world.createObject("music").addComponent<AudioSource>();
        song.setClip(clicks(6, 0.5f));
        song.setKeepPitch(true);
        song.setPitch(1.08f);
        if (queuedAhead) song.setTime(1.25f);
        frames(driver, 5);  // the scene waits for the first release
        song.play();
        if (!queuedAhead) song.setTime(1.25f);
        std::vector<double> reads;
        for (int i = 0; i < 150; ++i) {
            frames(driver, 1);
            reads.push_back(song.timeAsDouble());
        }
        return std::make_pair(heard, reads);
    };
    const auto [queuedSound, queuedReads] = run(true);
    const auto [startedSound, startedReads] = run(false);
    ASSERT_EQ(queuedSound.size(), startedSound.size());
    EXPECT_TRUE(queuedSound == startedSound) << "the queued start sounds different";
    EXPECT_EQ(queuedReads, startedReads);
    // And it did play: clicks every 0.5 s of song after the start at 1.25 s.
    EXPECT_GE(onsets(queuedSound).size(), 4u);
    EXPECT_NEAR(queuedReads.back(), 1.25 + 150 / 60.0 * 1.08, 0.01);
}

TEST_F(OpenALAudioTest, PauseSeekLoopEndAndOneShots) {
    World world;
    HeadlessDriver driver{world, 0.05f};
    auto& song = world.createObject("music").addComponent<AudioSource>();
    song.setClip(clicks(2, 0.5f));
    song.play();
    frames(driver, 10);
    EXPECT_NEAR(song.time(), 0.5, 0.002);
    song.pause();
    size_t pausedAt = heard.size();
    frames(driver, 10);
    EXPECT_NEAR(song.time(), 0.5, 0.002);
    EXPECT_TRUE(std::all_of(heard.begin() + pausedAt, heard.end(), [](float s) { return s == 0; }));
    song.unPause();
    frames(driver, 4);
    EXPECT_NEAR(song.time(), 0.7, 0.002);
    // A seek while playing plays from there: the click at 1.5 s sounds 0.1 s later.
    song.setTime(1.4f);
    size_t seekAt = heard.size() / 2;
    frames(driver, 4);
    auto at = onsets(std::vector<float>(heard.begin() + seekAt * 2, heard.end()));
    ASSERT_FALSE(at.empty());
    EXPECT_NEAR(static_cast<double>(at[0]) / kRate, 0.1, 0.001);
    // The clip's end stops it at 0; looping wraps instead.
    frames(driver, 12);
    EXPECT_FALSE(song.isPlaying());
    EXPECT_EQ(song.time(), 0);
    song.setLoop(true);
    song.play();
    frames(driver, 50);
    EXPECT_TRUE(song.isPlaying());
    EXPECT_NEAR(song.time(), 0.5, 0.002);
    // One-shots over it; muting the listener silences all.
    song.playOneShot(clicks(0.3f, 1));
    EXPECT_EQ(song.oneShotsPlaying(), 1);
    frames(driver, 10);
    EXPECT_EQ(song.oneShotsPlaying(), 0);
    world.listener().setVolume(0);
    size_t mutedAt = heard.size() + kRate / 100 * 2;  // OpenAL ramps a gain change over a few ms
    frames(driver, 20);
    EXPECT_TRUE(std::all_of(heard.begin() + mutedAt, heard.end(), [](float s) { return s == 0; }));
}

TEST_F(OpenALAudioTest, ReadsInsidePhysicsStepsGiveThatStepsTime) {
    struct Reader : Behaviour {
        AudioSource* src = nullptr;
        std::vector<double> seen;
        void onFixedUpdate() override { seen.push_back(src->timeAsDouble()); }
    };
    World world;
    HeadlessDriver driver{world, 0.1f};  // five steps of 0.02 s a frame
    auto& song = world.createObject("music").addComponent<AudioSource>();
    auto& reader = world.createObject("reader").addComponent<Reader>();
    reader.src = &song;
    song.setClip(clicks(4, 0.5f));
    song.setPitch(2);
    song.play();
    frames(driver, 6);
    ASSERT_EQ(reader.seen.size(), 30u);
    for (size_t i = 6; i < reader.seen.size(); ++i)
        EXPECT_NEAR(reader.seen[i] - reader.seen[i - 1], 0.04, 0.002) << "step " << i;
}

TEST_F(OpenALAudioTest, BetweenStepsAReadAtTheBodiesMomentGivesTheLatestStepsTime) {
    struct Reader : Behaviour {
        AudioSource* src = nullptr;
        double last = -1;
        void onFixedUpdate() override { last = src->timeAsDouble(); }
    };
    World world;
    HeadlessDriver driver{world, 0.05f};  // two and a half steps of 0.02 s a frame
    auto& song = world.createObject("music").addComponent<AudioSource>();
    auto& reader = world.createObject("reader").addComponent<Reader>();
    reader.src = &song;
    song.setClip(clicks(4, 0.5f));
    song.setPitch(2);
    song.play();
    frames(driver, 4);
    for (int f = 0; f < 6; ++f) {
        frames(driver, 1);
        const double behind = Time::timeAsDouble() - Time::fixedTime();  // 0.01, 0, 0.01, ...
        double atBodies;
        {
            AtPhysicsMoment at;
            atBodies = song.timeAsDouble();
        }
        EXPECT_NEAR(atBodies, reader.last, 1e-6) << "frame " << f;
        EXPECT_NEAR(song.timeAsDouble() - atBodies, behind * 2, 1e-6) << "frame " << f;
    }
}

TEST_F(OpenALAudioTest, WithoutADeviceOrWhenItIsLostTheClockGoesOnAndComesBackToTheDevice) {
    World world;
    HeadlessDriver driver{world, 0.05f};
    auto& song = world.createObject("music").addComponent<AudioSource>();
    song.setClip(clicks(8, 0.5f));
    song.setPitch(1.25f);
    song.play();
    frames(driver, 20);
    EXPECT_NEAR(song.time(), 1.25, 0.002);
    audio->loseDevice();
    EXPECT_FALSE(audio->hasDevice());
    frames(driver, 20);  // one second with nothing heard
    EXPECT_TRUE(song.isPlaying());
    EXPECT_NEAR(song.time(), 2.5, 0.002);
    ASSERT_TRUE(audio->reopen());
    size_t back = heard.size() / 2;
    frames(driver, 20);
    EXPECT_NEAR(song.time(), 3.75, 0.002);
    // Back on the device from where the clock stood (on the click at 2.5 s): the next click, at
    // song time 3.0, sounds 0.4 s on.
    auto at = onsets(std::vector<float>(heard.begin() + back * 2, heard.end()));
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[0], 0u);
    EXPECT_NEAR(static_cast<double>(at[1]) / kRate, 0.4, 0.002);

    // No device at all from the start (a world made on such a platform): the same clock, nothing
    // heard, no crash.
    open({.noDevice = true});
    EXPECT_FALSE(audio->hasDevice());
    World deviceless;
    HeadlessDriver devicelessDriver{deviceless, 0.05f};
    auto& other = deviceless.createObject("other").addComponent<AudioSource>();
    other.setClip(clicks(8, 0.5f));
    other.setPitch(1.5f);
    other.play();
    other.playOneShot(clicks(0.2f, 1));
    frames(devicelessDriver, 20);
    EXPECT_NEAR(other.time(), 1.5, 1e-6);
    EXPECT_EQ(other.oneShotsPlaying(), 0);
}

TEST(OpenALDeviceTest, TheNullDriverOpensAndPlays) {
    // The sound card of a machine without one (ALSOFT_DRIVERS=null, as CI runs): a real device
    // with its own mixing thread. Only what does not depend on the wall clock is checked.
    OpenALAudio audio;
    if (!audio.hasDevice()) GTEST_SKIP() << "no OpenAL device opens here (set ALSOFT_DRIVERS=null)";
    auto voice = audio.createVoice();
    voice->setClip(clicks(3, 0.5f));
    voice->play();
    EXPECT_TRUE(voice->isPlaying());
    double t0 = voice->time();
    EXPECT_GE(voice->time(), t0);
    voice->playOneShot(clicks(1, 1), 1);
    EXPECT_EQ(voice->oneShotsPlaying(), 1);
    voice->pause();
    double held = voice->time();
    EXPECT_EQ(voice->time(), held);
    voice->stop();
    EXPECT_EQ(voice->time(), 0);
}

TEST(OpenALDeviceTest, AStretchedVoiceTakesCallsWhileTheFeederStretches) {
    // The feeder stretches a song's buffers with the backend's lock let go; seeks, speed changes,
    // timed one-shots, pauses and a voice's end come from this thread meanwhile. Each seek leaves
    // the feeder buffers to make, so the two meet again and again.
    OpenALAudio audio;
    if (!audio.hasDevice()) GTEST_SKIP() << "no OpenAL device opens here (set ALSOFT_DRIVERS=null)";
    auto song = clicks(30, 0.5f);
    auto shot = clicks(0.05f, 1);
    for (int round = 0; round < 3; ++round) {
        auto voice = audio.createVoice();
        voice->setClip(song);
        voice->setKeepPitch(true);
        voice->play();
        for (int i = 0; i < 60; ++i) {
            voice->setPitch(1.0f + static_cast<float>(i % 5) * 0.05f);
            voice->setTime(static_cast<double>(i % 20));
            double t = voice->time();
            EXPECT_GE(t, static_cast<double>(i % 20) - 0.001);
            EXPECT_LT(t, static_cast<double>(i % 20) + 1.0);
            voice->playOneShotAt(shot, 1, t + 0.1);
            if (i % 10 == 9) {
                voice->pause();
                EXPECT_TRUE(voice->isPaused());
                voice->play();
            }
            if (i % 15 == 14) voice->setLoop(i % 2 == 0);
        }
        EXPECT_TRUE(voice->isPlaying());
    }  // each voice goes while its stream may be being stretched
}
