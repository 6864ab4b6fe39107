// An endless run: the songs of the music list one after another on a road laid ahead of the car and
// taken away behind it, a star every 20 coins, the speed ramp for the whole run, and the bests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "car/RunPace.h"
#include "common/ProgressKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PointerScript.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "hud/LosePanel.h"
#include "hud/RunPowerBar.h"
#include "hud/UIManager.h"
#include "music/SoundManager.h"
#include "run/GameManager.h"
#include "track/EndlessPlaylist.h"
#include "track/LevelWays.h"
#include "track/RoadStream.h"

namespace {

double runSongTimeOf(engine::World& world) {
    SoundManager* s = SoundManager::of(world);
    RoadStream* stream = RoadStream::of(world);
    return s && stream && s->GetMusic() ? stream->runSeconds(s->GetMusic()->time()) : 0;
}

class QuietLog {
public:
    QuietLog() { engine::log::setStderrEnabled(false); }
    ~QuietLog() { engine::log::setStderrEnabled(true); }
};

// What a run showed at each song's start, and the most road that stood at once.
struct Watch {
    struct Join {
        int song = 0, level = 0, playingLevel = 0;
        float songTime = 0;
        float speedOverPitch = 0;
    };
    std::vector<Join> joins;
    int mostStanding = 0, laid = 0, removed = 0;
    int firstLevel = 0;
};

LevelRunOptions endlessRun(Watch& watch, float seconds) {
    LevelRunOptions o;
    o.startup = false;
    o.endless = true;
    o.maxSongSeconds = seconds;
    o.afterFrame = [&watch](engine::World& world) {
        RoadStream* stream = RoadStream::of(world);
        SoundManager* sound = SoundManager::of(world);
        if (!stream || !sound || !sound->GetMusic()) return true;
        watch.firstLevel = stream->songLevel(0);
        watch.mostStanding = std::max(watch.mostStanding, stream->piecesStanding());
        watch.laid = stream->piecesLaid();
        watch.removed = stream->piecesRemoved();
        const int song = stream->songsStarted() - 1;
        if (song > 0 && static_cast<int>(watch.joins.size()) < song) {
            engine::AudioSource& music = *sound->GetMusic();
            watch.joins.push_back({song, stream->songLevel(song), sound->levelData, music.time(),
                                   RunPace::of(world).speed / (RunPace::speedDefault * music.pitch())});
        }
        return true;
    };
    return o;
}

TEST(EndlessRun, PlaysSongAfterSongAcrossJoinsWithEveryCoinOnItsBeat) {
    QuietLog quiet;
    TestDataFolder data;
    ScopedSetting seed("random.seed", "7");
    Watch watch;
    const RunResult r = runLevel(endlessRun(watch, 250));

    EXPECT_EQ(r.outcome, RunOutcome::TimedOut);  // never ended by its road
    EXPECT_NEAR(r.songTime, 250, 0.1);
    ASSERT_GE(watch.joins.size(), 2u);
    std::set<int> levels{watch.firstLevel};
    for (const Watch::Join& j : watch.joins) {
        SCOPED_TRACE("song " + std::to_string(j.song));
        // The playlist's song plays, from near its own start, at the speed the run has reached.
        EXPECT_EQ(j.playingLevel, j.level);
        EXPECT_GE(j.songTime, 0);
        EXPECT_LT(j.songTime, 0.1);
        EXPECT_NEAR(j.speedOverPitch, 1, 1e-4);
        levels.insert(j.level);
    }
    EXPECT_EQ(levels.size(), watch.joins.size() + 1);  // no song twice in the first round
    // Every coin of the songs passed taken, each on its own song's beat.
    EXPECT_EQ(r.coins, r.beats);
    EXPECT_GT(r.coins, 150);
    EXPECT_EQ(r.timing.within22, r.coins);
    EXPECT_EQ(r.stars, r.coins / GameManager::kCoinsPerStar);
    // The road behind is taken away: what stands stays a small part of what was laid.
    EXPECT_GT(watch.removed, 0);
    EXPECT_LT(watch.mostStanding, watch.laid / 4);
}

TEST(EndlessRun, TheRampGoesOnForTheWholeRunWithTheSongInStep) {
    QuietLog quiet;
    TestDataFolder data;
    ScopedSetting seed("random.seed", "3");
    Watch watch;
    LevelRunOptions o = endlessRun(watch, 130);
    float speed = 0, pitch = 0;
    o.beforeWorldEnds = [&](engine::World& world) {
        speed = RunPace::of(world).speed;
        if (SoundManager* s = SoundManager::of(world)) pitch = s->GetMusic()->pitch();
    };
    const RunResult r = runLevel(o);
    ASSERT_EQ(r.outcome, RunOutcome::TimedOut);
    // A step every 10 s of game time from the start: 130 s of song at a rising speed is more than
    // 10 and fewer than 13 steps, and the song's pitch took each one.
    const double steps = std::log(speed / RunPace::speedDefault) / std::log(1.008);
    EXPECT_NEAR(steps, std::round(steps), 1e-3);
    EXPECT_GE(std::lround(steps), 11);
    EXPECT_LE(std::lround(steps), 13);
    EXPECT_NEAR(pitch, speed / RunPace::speedDefault, 1e-4);
}

TEST(EndlessRun, TheFirstSongIsTheShuffledOrdersWhateverLevelWasChosenBefore) {
    QuietLog quiet;
    TestDataFolder data;
    ScopedSetting seed("random.seed", "11");
    std::vector<double> beats[2];
    int first[2] = {0, 0};
    for (int i : {0, 1}) {
        Watch watch;
        LevelRunOptions o = endlessRun(watch, 20);
        o.level = i == 0 ? 3 : 9;  // the level the menu had last
        const RunResult r = runLevel(o);
        beats[i] = r.coinBeats;
        first[i] = watch.firstLevel;
    }
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(beats[0], beats[1]);
    EXPECT_FALSE(beats[0].empty());
}

TEST(EndlessRun, ItsRecordedMovesPlayTheSameRunAgainAcrossItsSongs) {
    QuietLog quiet;
    TestDataFolder data;
    // A seed whose run releases in a frame where the song's clock is set again (a speed step):
    // stamped through the clock after that frame, the move was played back a frame early.
    ScopedSetting seed("random.seed", "8200035003667584833");
    Watch watch;
    const RunResult played = runLevel(endlessRun(watch, 180));
    ASSERT_EQ(played.outcome, RunOutcome::TimedOut);
    ASSERT_GE(watch.joins.size(), 1u);
    Watch again;
    LevelRunOptions o = endlessRun(again, 180);
    o.inputMoves = played.moves;
    const RunResult replayed = runLevel(o);
    EXPECT_EQ(replayed.frames, played.frames);
    EXPECT_EQ(replayed.coins, played.coins);
    EXPECT_EQ(replayed.coinErrorsMs, played.coinErrorsMs);
    EXPECT_EQ(replayed.songTime, played.songTime);
    // A release stamped at the edge of such a frame is graded within a few microseconds of the
    // played one (the file keeps microseconds; the stamp moves it into its frame).
    ASSERT_EQ(replayed.releaseErrorsMs.size(), played.releaseErrorsMs.size());
    for (size_t i = 0; i < played.releaseErrorsMs.size(); ++i)
        EXPECT_NEAR(replayed.releaseErrorsMs[i], played.releaseErrorsMs[i], 0.005) << "release " << i;
}

TEST(EndlessRun, ARevivePutsTheCarBackBeforeTheBendAndTheRunGoesOnIntoTheNextSong) {
    QuietLog quiet;
    TestDataFolder data;
    ScopedSetting seed("random.seed", "7");
    Watch watch;
    LevelRunOptions o = endlessRun(watch, 200);
    o.revive = true;
    // The player lets go of one bend late in the first song (from 60 s of song, until the crash),
    // takes the revive, and plays on.
    auto crashed = std::make_shared<bool>(false);
    o.pilotOverride = [crashed](engine::World& world, engine::PointerScript& pointer) {
        GameManager* gm = GameManager::of(world);
        if (gm && gm->endGame()) *crashed = true;
        if (*crashed || runSongTimeOf(world) < 60) return false;
        if (pointer.held()) pointer.release();
        return true;
    };
    engine::LogCapture log;
    const RunResult r = runLevel(o);
    EXPECT_TRUE(*crashed);
    EXPECT_EQ(r.revivesTaken, 1);
    // Nothing to warn about on the way: its stars go to a bar that is there (one hidden in endless
    // had each star's routine refused, a warning on the terminal per star).
    EXPECT_GE(r.stars, 6);
    for (const engine::LogLine& line : log.lines())
        EXPECT_LT(static_cast<int>(line.level), static_cast<int>(engine::LogLevel::Warning)) << line.text;
    EXPECT_EQ(r.outcome, RunOutcome::TimedOut);
    EXPECT_GE(watch.joins.size(), 1u);
    // After the revive the coins are still taken on their beats (the first one after the car sets
    // off again may be a little off while it catches its song).
    EXPECT_GE(r.timing.within22, r.coins - 1);
    EXPECT_EQ(r.timing.within90, r.coins);
    EXPECT_GT(r.coins, 120);
}

TEST(EndlessPlaylist, EachRoundPlaysEverySongOnceInAnOrderTheSeedGives) {
    struct Case {
        int songs;
        uint64_t seed;
    };
    for (Case c : {Case{12, 1}, Case{12, 2}, Case{3, 5}, Case{2, 9}}) {
        SCOPED_TRACE(std::to_string(c.songs) + " songs, seed " + std::to_string(c.seed));
        EndlessPlaylist a(c.songs, c.seed), b(c.songs, c.seed);
        std::vector<int> order;
        for (int n = 0; n < 4 * c.songs; ++n) {
            order.push_back(a.level(n));
            EXPECT_EQ(order.back(), b.level(n));
        }
        for (int round = 0; round < 4; ++round) {
            std::vector<int> one(order.begin() + round * c.songs, order.begin() + (round + 1) * c.songs);
            std::sort(one.begin(), one.end());
            for (int k = 0; k < c.songs; ++k) EXPECT_EQ(one[static_cast<size_t>(k)], k + 1);
        }
        for (size_t n = 1; n < order.size(); ++n) EXPECT_NE(order[n], order[n - 1]);
    }
    EndlessPlaylist one(12, 1), other(12, 2);
    std::vector<int> x, y;
    for (int n = 0; n < 12; ++n) {
        x.push_back(one.level(n));
        y.push_back(other.level(n));
    }
    EXPECT_NE(x, y);
    EXPECT_EQ(EndlessPlaylist(0, 1).level(0), 0);
}

// The run's end: a crash after `stopAt` seconds of song (the player stops playing).
RunResult crashAfter(float stopAt, std::string* ribbon, std::vector<int>* slots) {
    LevelRunOptions o;
    o.startup = false;
    o.endless = true;
    o.pilotOverride = [stopAt](engine::World& world, engine::PointerScript& pointer) {
        SoundManager* s = SoundManager::of(world);
        RoadStream* stream = RoadStream::of(world);
        const bool stopped = s && stream && s->GetMusic() && stream->runSeconds(s->GetMusic()->time()) > stopAt;
        if (stopped && pointer.held()) pointer.release();
        return stopped;
    };
    o.beforeWorldEnds = [ribbon, slots](engine::World& world) {
        GameManager* gm = GameManager::of(world);
        if (LosePanel* panel = gm ? gm->losePanel.get() : nullptr; panel && panel->ribbonText) *ribbon = panel->ribbonText->text;
        UIManager* hud = UIManager::of(world);
        if (RunPowerBar* bar = hud ? hud->runPower.get() : nullptr)
            for (size_t i = 0; i < bar->stars.size(); ++i)
                if (bar->stars[i]->gameObject().activeSelf()) slots->push_back(static_cast<int>(i));
    };
    return runLevel(o);
}

TEST(EndlessRun, ACrashKeepsTheBestScoreCoinsAndAccuracyAndAWorseRunLeavesThem) {
    QuietLog quiet;
    TestDataFolder data;
    ScopedSetting seed("random.seed", "5");
    std::string ribbon;
    std::vector<int> slots;
    const RunResult good = crashAfter(90, &ribbon, &slots);
    ASSERT_EQ(good.outcome, RunOutcome::Crashed);
    ASSERT_GE(good.stars, 4);
    EXPECT_EQ(ribbon, "NEW BEST");
    // Past the third star only the next star's slot stands, at the bar's end.
    EXPECT_EQ(slots.size(), 1u);
    auto& store = data.store();
    EXPECT_EQ(store.getInt(ProgressKeys::HIGH_SCORE), good.points);
    EXPECT_EQ(store.getInt(ProgressKeys::BEST_ENDLESS_COINS), good.coins);
    EXPECT_EQ(store.getInt(ProgressKeys::BEST_ENDLESS_ACCURACY), std::lround(good.accuracy * 10));

    slots.clear();
    const RunResult worse = crashAfter(30, &ribbon, &slots);
    ASSERT_EQ(worse.outcome, RunOutcome::Crashed);
    ASSERT_LT(worse.coins, good.coins);
    EXPECT_EQ(ribbon, "SCORE");
    EXPECT_EQ(store.getInt(ProgressKeys::HIGH_SCORE), good.points);
    EXPECT_EQ(store.getInt(ProgressKeys::BEST_ENDLESS_COINS), good.coins);
}

}  // namespace
