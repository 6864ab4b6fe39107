// A pause in the middle of a run: after it the coins are on their beats as before it. The run is
// the autopilot's moves played from their record, with a two-second pause made at a song time.
#include <gtest/gtest.h>

#include <cmath>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/InputFilePlayer.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "common/TagsAndKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/PointerScript.h"
#include "engine/RectTransform.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "hud/UIManager.h"
#include "run/GameManager.h"
#include "track/RoadBuilder.h"

namespace {

class PauseRunTest : public ::testing::Test {
protected:
    PauseRunTest() { engine::log::setStderrEnabled(false); }
    ~PauseRunTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

TEST_F(PauseRunTest, AfterAPauseTheCoinsAreOnTheirBeatsAsBeforeIt) {
  // A sound device that starts the song at once, and one that takes 40 ms to (the run waits for it).
  // The catch-up is game time the physics steps (1/240 s) take in whole steps: within one of them.
  const std::pair<const char*, double> devices[] = {{"0", 1.0}, {"40", 1e3 / 240}};
  for (const auto& [latencyMs, withinMs] : devices) {
    SCOPED_TRACE(std::string("start latency ") + latencyMs + " ms");
    ScopedSetting latency("audio.sim.startLatencyMs", latencyMs);
    LevelRunOptions o;
    o.startup = false;
    const RunResult pilot = runLevel(o);
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    for (double pauseAt : {3.0, 4.3, 20.0}) {
        SCOPED_TRACE("pause at " + std::to_string(pauseAt) + " s");
        LevelRunOptions paused = o;
        paused.inputMoves = pilot.moves;
        int pausedFrames = -1;  // not yet
        paused.pilotOverride = [&](engine::World& world, engine::PointerScript&) {
            GameManager* gm = GameManager::of(world);
            if (!gm) return false;
            if (pausedFrames < 0 && runSongPlaying(world) && runSongTime(world) >= pauseAt) {
                gm->PauseGame();
                pausedFrames = 0;
            }
            if (pausedFrames >= 0 && pausedFrames < 120 && ++pausedFrames == 120) gm->ResumeGame();
            return pausedFrames >= 0 && pausedFrames < 120;
        };
        RunResult run = runLevel(paused);
        EXPECT_EQ(pausedFrames, 120);
        EXPECT_EQ(run.outcome, RunOutcome::Won);
        EXPECT_EQ(run.coins, pilot.coins);
        ASSERT_EQ(run.coinErrorsMs.size(), pilot.coinErrorsMs.size());
        for (size_t i = 0; i < run.coinErrorsMs.size(); ++i)
            EXPECT_NEAR(run.coinErrorsMs[i], pilot.coinErrorsMs[i], withinMs) << "coin " << i << " at " << run.coinBeats[i] << " s";
    }
  }
}

TEST_F(PauseRunTest, ResumingCountsInThreeBeatsWithEverythingHeldAndTheSongsNextBeatOnTheFourth) {
    LevelRunOptions o;
    o.startup = false;
    const RunResult pilot = runLevel(o);
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    LevelRunOptions paused = o;
    paused.inputMoves = pilot.moves;
    constexpr double kPauseAt = 4.3;
    constexpr int kPausedFrames = 30;
    int frame = 0, pausedFrame = -1, resumeFrame = -1, goFrame = -1, nextBeatFrame = -1;
    double heldSong = 0, nextBeat = 0, beat = 0, toNext = 0;
    engine::Vector3 heldCar;
    std::vector<std::pair<int, std::string>> numbers;  // each number as it first shows, by frame
    int clicks = 0;
    bool clicking = false;
    paused.pilotOverride = [&](engine::World& world, engine::PointerScript&) {
        GameManager* gm = GameManager::of(world);
        if (!gm) return false;
        if (pausedFrame < 0 && runSongPlaying(world) && runSongTime(world) >= kPauseAt) {
            gm->PauseGame();
            pausedFrame = frame;
        }
        if (pausedFrame >= 0 && resumeFrame < 0 && frame - pausedFrame == kPausedFrames) {
            gm->ResumeGame();
            resumeFrame = frame;
            beat = gm->countIn().beatSeconds();
            toNext = 3 * beat - gm->countIn().resumeAt();
        }
        return pausedFrame >= 0 && goFrame < 0;
    };
    paused.afterFrame = [&](engine::World& world) {
        ++frame;
        GameManager* gm = GameManager::of(world);
        UIManager* hud = UIManager::of(world);
        auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
        engine::GameObject* car = cars.empty() ? nullptr : cars.front();
        if (!gm || !hud || !car) return true;
        const double song = runSongTime(world);
        if (pausedFrame >= 0 && frame == pausedFrame + 1) {
            heldSong = song;
            heldCar = car->transform().position();
            for (const MusicTimeLine& b : *RoadBuilder::of(world)->timeLines)
                if (b.timeline > heldSong) {
                    nextBeat = b.timeline;
                    break;
                }
        }
        if (resumeFrame >= 0 && goFrame < 0) {
            if (engine::Time::timeScale() > 0) {
                goFrame = frame;
            } else {
                // Held: the song and the car exactly where the pause left them.
                EXPECT_EQ(song, heldSong) << "frame " << frame;
                EXPECT_EQ(car->transform().position(), heldCar) << "frame " << frame;
            }
        }
        if (goFrame >= 0 && nextBeatFrame < 0 && song >= nextBeat) nextBeatFrame = frame;
        engine::ui::TextLabel* label = hud->countInText.get();
        if (label && label->gameObject().activeInHierarchy() && (numbers.empty() || numbers.back().second != label->text))
            numbers.emplace_back(frame, label->text);
        engine::AudioSource* click = gm->countInClick.get();
        const bool now = click && click->isPlaying();
        if (now && !clicking) ++clicks;
        clicking = now;
        return true;
    };
    const RunResult run = runLevel(paused);
    EXPECT_EQ(run.outcome, RunOutcome::Won);
    ASSERT_GE(resumeFrame, 0);
    ASSERT_GE(goFrame, 0);
    ASSERT_GT(beat, 0.25);
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(clicks, 3);
    const double frameSeconds = 1.0 / 60;
    for (size_t k = 0; k < numbers.size(); ++k) {
        SCOPED_TRACE("number " + std::to_string(k));
        EXPECT_EQ(numbers[k].second, std::to_string(3 - k));
        EXPECT_NEAR((numbers[k].first - numbers[0].first) * frameSeconds, static_cast<double>(k) * beat, frameSeconds);
    }
    // The song's next beat comes a beat after the "1", on the count's grid.
    EXPECT_NEAR((goFrame - numbers[0].first) * frameSeconds, 3 * beat - toNext, frameSeconds);
    ASSERT_GE(nextBeatFrame, 0);
    EXPECT_NEAR((nextBeatFrame - numbers[0].first) * frameSeconds, 3 * beat, 2 * frameSeconds);
    ASSERT_EQ(run.coinErrorsMs.size(), pilot.coinErrorsMs.size());
    for (size_t i = 0; i < run.coinErrorsMs.size(); ++i)
        EXPECT_NEAR(run.coinErrorsMs[i], pilot.coinErrorsMs[i], 1.0) << "coin " << i;
}

// A person pauses with the pause button and resumes with the panel's: those presses work the
// menus, so the run's record holds the car's moves only, as a run without the pause has them. A
// click is a press and a release on two frames, or both within one (a quick click in a window).
TEST_F(PauseRunTest, ThePauseAndResumeButtonsPressesAreNotRecordedAsTheRunsMoves) {
    LevelRunOptions o;
    o.startup = false;
    const RunResult pilot = runLevel(o);
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    for (bool withinOneFrame : {false, true}) {
        SCOPED_TRACE(withinOneFrame ? "clicks within one frame" : "clicks over two frames");
        LevelRunOptions paused = o;
        paused.inputMoves = pilot.moves;
        const char* const buttons[] = {"PauseButton", "ResumeButton"};
        int step = -1;  // which button's click is under way, -1 before the pause
        int frames = 0;
        int clicked = 0;
        paused.pilotOverride = [&](engine::World& world, engine::PointerScript& pointer) {
            if (step < 0 && runSongPlaying(world) && runSongTime(world) >= 3.0) step = 0;
            if (step < 0 || step > 1) return false;
            if (frames == 0) {
                engine::GameObject* go = world.find(buttons[step]);
                auto* rect = go ? go->getComponent<engine::RectTransform>() : nullptr;
                if (!rect || !go->activeInHierarchy()) return true;
                pointer.press(rect->screenRect().center());
                if (withinOneFrame) pointer.release();
            } else if (frames == 1 && !withinOneFrame) {
                pointer.release();
            }
            if (++frames == 60) {
                ++clicked;
                ++step;
                frames = 0;
            }
            return true;
        };
        RunResult run = runLevel(paused);
        EXPECT_EQ(clicked, 2);
        EXPECT_EQ(run.outcome, RunOutcome::Won);
        ASSERT_EQ(run.moves.size(), pilot.moves.size());
        for (size_t i = 0; i < run.moves.size(); ++i) {
            EXPECT_EQ(run.moves[i].kind, pilot.moves[i].kind) << i;
            EXPECT_NEAR(run.moves[i].songTime, pilot.moves[i].songTime, 1e-6) << i;
        }
    }
}

}  // namespace
