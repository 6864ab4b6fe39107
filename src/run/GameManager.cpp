/*
 * Runs one play of a level or an endless road from the car's events, the buttons and a per-frame
 * update. Creation makes this object the world's serving manager and hooks it to the car and to
 * the road's seams; from then on coins, releases, stars and crashes flow into the score, the power
 * bar and EndGame. EndGame saves, stops the song of a lost run and fills the result, and it works
 * once until a revive reopens the run. Pausing sets the time scale to zero; resuming goes through
 * a count-in, GoOn and FollowSongRestart, which keep car and song together.
 */
#include "run/GameManager.h"

#include <algorithm>
#include <string>

#include "ads/GameAnalytics.h"
#include "ads/AdMediator.h"
#include "car/CameraFollow.h"
#include "car/CarCoaching.h"
#include "car/CarEvents.h"
#include "car/ReleaseJudge.h"
#include "car/PlayerMovement.h"
#include "car/RunPace.h"
#include "car/RunStatus.h"
#include "common/ReducedMotion.h"
#include "common/WorldInstance.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "frontend/TransitionScene.h"
#include "hud/LosePanel.h"
#include "hud/RunPowerBar.h"
#include "hud/UIManager.h"
#include "music/SoundManager.h"
#include "common/ProgressKeys.h"
#include "track/LevelWays.h"
#include "track/MusicDataList.h"
#include "track/TrackSeams.h"
#include "track/RoadBuilder.h"

namespace {
void sendEvent(engine::World& world, const std::string& name) { GameAnalytics::Instance(world).LogEvent(name); }
void logAndSend(engine::World& world, const std::string& name) {
    engine::log::info(name);
    sendEvent(world, name);
}
}  // namespace

GameManager* GameManager::of(const engine::World& world) { return WorldInstance<GameManager>::in(world); }

void GameManager::onCreate() {
    // Before the road's start hook puts the car at the flag of the checkpoint count.
    RunChoice& choice = RunChoice::of(gameObject().world());
    // The flag is taken out of the choice as it is used. The choice outlives a scene load, so a
    // flag left in it would be applied again by the next run's manager.
    if (choice.practiceFromFlag) {
        RunPace::of(gameObject().world()).checkPoint = *choice.practiceFromFlag;
        choice.practiceFromFlag.reset();
    }
    WorldInstance<GameManager>::serve(gameObject().world(), this);
    RunStatus::of(gameObject().world()).lead(*this);
    listenToTheCar();
    engine::Time::setTargetFrameRate(60);
    // The seams are kept by TrackSeams, not by this object, so the callbacks that need the manager
    // go through this Ref and do nothing once it yields null. The others capture only the world.
    engine::Ref<GameManager> self(this);
    auto& seams = TrackSeams::of(gameObject().world());
    seams.currentLevel = [&world = gameObject().world()] { return RunChoice::of(world).currentLevel; };
    seams.endless = [&world = gameObject().world()] { return RunChoice::of(world).playType == PlayType::endless; };
    seams.nextSong = [&world = gameObject().world()](int level, float songTime) {
        if (auto* player = SoundManager::of(world)) player->PlaySongFrom(level, songTime);
    };
    seams.setStarsOnPowerBar = [self](engine::GameObject& roadRoot) {
        if (auto* gm = self.get()) gm->SetStarsOnPowerBar(roadRoot);
    };
    seams.finishedLevel = [self] {
        if (auto* gm = self.get()) gm->FinishedLevel();
    };
}

void GameManager::listenToTheCar() {
    engine::World& world = gameObject().world();
    CarEvents& car = CarEvents::of(world);
    // The coin is counted before anything reads the total, so the 20th coin already gives
    // runCoins() == 20 and brings its star at once. That star is passed with endsRun false, as an
    // endless run has no winning star.
    car.coinEaten.add(*this, [this](const CoinPickup&) {
        score_.TakeCoin();
        showEndlessLine();
        // An endless road has no stars on it: a star comes with every kCoinsPerStar-th coin.
        if (endless() && score_.runCoins() % kCoinsPerStar == 0) {
            if (UIManager* hud = UIManager::of(gameObject().world())) hud->StarAnimation({}, 2);
            OnFinishOneStar(2, false, true);
        }
    });
    // A release judged after the run is over leaves the score alone, so the accuracy shown on the
    // result stays what it was at the end.
    car.released.add(*this, [this](const ReleaseJudgement& j) {
        if (!endGame()) score_.TakeRelease(j.grade);
        showEndlessLine();
    });
    car.starReached.add(*this, [this](engine::Vector2 where) {
        if (UIManager* hud = UIManager::of(gameObject().world())) hud->StarAnimation(where, 2);
        OnFinishOneStar(2, true, true);
    });
    // Stars lying before the checkpoint the car starts from are credited at once: no animation, no
    // delay, no analytics event, and endsRun false, so that they cannot win the run however many
    // there are.
    car.starsBeforeCheckPoint.add(*this, [this](int stars) {
        for (int k = 0; k < stars; ++k) OnFinishOneStar(0, false, false);
    });
    car.sectionEnded.add(*this, [this] { SwitchingColorChangeSection(); });
    // A coached car's crash is the tutorial's to handle.
    car.crashed.add(*this, [this] {
        if (!CarCoaching::of(gameObject().world()).coaching()) EndGame(false);
    });
    // Unlike a crash, leaving the road ends the run for a coached car too.
    car.leftRoad.add(*this, [this] { EndGame(false); });
    car.destroyedDuringRun.add(*this, [this] {
        // When this object is being destroyed as well, the car's going is not a lost run, so
        // nothing is saved and no result is shown.
        if (gameObject().pendingDestroy()) return;
        engine::log::info("the car was destroyed during the run");
        EndGame(false);
    });
    // Both kinds of start set the speed ramp going, but only a fresh one, through
    // OnCarStartRunning, also reports the level as started. Other kinds do nothing here.
    car.settingOff.add(*this, [this](CarStart how) {
        if (how == CarStart::atCheckPoint) ramp_.Start();
        if (how == CarStart::fresh) OnCarStartRunning();
    });
    car.started.add(*this, [this] {
        countingProgress_ = true;
        // Points count the run's seconds from the car's first start: the wait before the start tap
        // is the player's, and a replay (which taps at once) must count the same.
        if (!pointsCounting_) startRoutine(score_.PointsRoutine());
        // Never cleared again, so a further start event turns the progress bar back on without
        // running a second PointsRoutine beside the first.
        pointsCounting_ = true;
    });
}

bool GameManager::endGame() const { return RunStatus::of(gameObject().world()).over(); }

// Does nothing in a level. Until a release has been judged there is no accuracy to show, and -1 is
// passed in its place.
void GameManager::showEndlessLine() {
    if (!endless()) return;
    if (auto* hud = UIManager::of(gameObject().world()))
        hud->SetEndlessLine(score_.runCoins(), score_.releases() > 0 ? score_.accuracy() : -1,
                            static_cast<int>(world().preferences().getInt(ProgressKeys::HIGH_SCORE)));
}

bool GameManager::endless() const { return RunChoice::of(gameObject().world()).playType == PlayType::endless; }

int GameManager::starSlots() const {
    auto* hud = UIManager::of(gameObject().world());
    RunPowerBar* bar = hud ? hud->runPower.get() : nullptr;
    return bar ? static_cast<int>(bar->stars.size()) : 0;
}

// With 3 slots and 20 coins to a star, 30 coins and 1 star give 30 / 60 = 0.5. Once the 3 slots
// are filled, only coins since the last star count: 70 coins and 3 stars give (70 - 60) / 20 =
// 0.5. Without a bar there are no slots, and 0 is returned before the division.
float GameManager::endlessProgress() const {
    const int coins = score_.runCoins(), stars = score_.starsGet(), slots = starSlots();
    if (slots <= 0) return 0;
    // The first slots stand along the bar; from then on the bar fills toward the next star alone.
    if (stars < slots) return static_cast<float>(coins) / static_cast<float>(kCoinsPerStar * slots);
    return static_cast<float>(coins - stars * kCoinsPerStar) / kCoinsPerStar;
}

// Unlike endlessProgress, this does not start over after the bar's slots are filled: with 3 slots,
// 70 coins stay at the cap of 1. Without a bar one slot is assumed, which keeps the divisor above
// zero. In a level the bar's own value is read, or 0 when there is no HUD.
float GameManager::runShare() const {
    if (endless()) {
        const int slots = std::max(1, starSlots());
        return std::min(1.0f, static_cast<float>(score_.runCoins()) / static_cast<float>(kCoinsPerStar * slots));
    }
    auto* hud = UIManager::of(gameObject().world());
    return std::clamp(hud ? hud->GetRunPowerBar() : 0.0f, 0.0f, 1.0f);
}

void GameManager::onDestroy() {
    // When another manager already serves this world, the seams hold the callbacks it set in its
    // onCreate; clearing them here would cut the new run off from its road.
    if (GameManager* serving = of(gameObject().world()); serving && serving != this) return;
    auto& seams = TrackSeams::of(gameObject().world());
    seams.currentLevel = nullptr;
    seams.endless = nullptr;
    seams.nextSong = nullptr;
    seams.setStarsOnPowerBar = nullptr;
    seams.finishedLevel = nullptr;
}

void GameManager::onStart() {
    // A practice run leaves the store as it found it.
    if (RunChoice::of(gameObject().world()).keepsNothing()) {
        // The same set-up as at the end of this method, but returning before any of the preference
        // writes below.
        score_.LoadCoin();
        currentLevel_ = RunChoice::of(gameObject().world()).currentLevel;
        SwitchingColorChangeSection();
        return;
    }
    // The stored key makes this a one-time event: it is sent for the first endless run only, and
    // later runs find the key set.
    if (!world().preferences().hasKey(ProgressKeys::FIRST_ENDLESS) && RunChoice::of(gameObject().world()).playType == PlayType::endless) {
        sendEvent(gameObject().world(), ProgressKeys::FIRST_ENDLESS);
        world().preferences().setInt(ProgressKeys::FIRST_ENDLESS, 1);
    }
    world().preferences().setInt(ProgressKeys::TUTORIAL_LOADED, 1);
    engine::log::info("tutorial = " + std::to_string(world().preferences().getInt(ProgressKeys::TUTORIAL_LOADED)));
    score_.LoadCoin();
    currentLevel_ = RunChoice::of(gameObject().world()).currentLevel;
    SwitchingColorChangeSection();
}

void GameManager::onUpdate() {
    const float dt = engine::Time::deltaTime();
    // The count-in runs on real time: the game's stands still until it lets the run go on.
    if (countIn_.counting()) carryOut(countIn_.Advance(engine::Time::unscaledDeltaTime()));
    // Comes after the count-in, so a resume carried out just above is followed up in this same
    // frame.
    FollowSongRestart();
    // After every start hook (the car's resets the run speed), before the car can set off.
    if (!practiceSpeedApplied_) {
        practiceSpeedApplied_ = true;
        const RunChoice& choice = RunChoice::of(gameObject().world());
        if (choice.practice && choice.practiceSpeed != 1.0f) ramp_.ScaleBy(choice.practiceSpeed);
    }
    if (countingProgress_) {
        // The bar is set in the frame after the counter has reached kProgressEvery. That frame's
        // time is not added and the counter restarts from zero, so the real interval is slightly
        // longer than the constant.
        if (sinceProgress_ < kProgressEvery) {
            sinceProgress_ += dt;
        } else {
            auto* hud = UIManager::of(gameObject().world());
            auto* player = SoundManager::of(gameObject().world());
            // A song of no length (no clip loaded) has no share to show.
            if (hud && endless()) {
                hud->SetRunPowerBar(endlessProgress());
            } else if (hud && player && player->music && player->musicLength > 0) {
                hud->SetRunPowerBar(player->music->time() / player->musicLength);
            }
            sinceProgress_ = 0;
        }
    }
    if (!endGame()) ramp_.Step(dt);
}

void GameManager::OnCarStartRunning() {
    ramp_.Start();
    logAndSend(gameObject().world(), "start_level_" + std::to_string(currentLevel_));
}

// Reaching this many stars wins a level. The road's builder decides the number; 3 stands in when
// the world has no builder.
int GameManager::starsDefault() const {
    if (auto* builder = RoadBuilder::of(gameObject().world())) return builder->starsDefault;
    return 3;
}

void GameManager::SetStarsOnPowerBar(engine::GameObject& roadRoot) {
    auto* level = roadRoot.getComponent<LevelWays>();
    auto* hud = UIManager::of(gameObject().world());
    RunPowerBar* bar = hud ? hud->runPower.get() : nullptr;
    if (!level || !bar) return;
    if (endless()) {
        // Stars come with coins: the first ones at equal steps along the bar.
        const int slots = static_cast<int>(bar->stars.size());
        bar->reuseSlots = true;
        // With 3 slots the stars stand at 1/3, 2/3 and 1, which is where endlessProgress puts the
        // bar at 20, 40 and 60 coins. The two must change together.
        for (int i = 0; i < slots; ++i) bar->SetStarPosition(i, static_cast<float>(i + 1) / static_cast<float>(slots));
        return;
    }
    // Two marks are enough, because the third star is fixed at the end of the bar. The length
    // check also keeps the divisions below from dividing by zero.
    if (level->starsPos.size() < 2 || level->totalTimeLine <= 0) {
        engine::log::error("SetStarsOnPowerBar: the road root has no star marks or no length");
        return;
    }
    // Road time multiplied by the default speed gives a distance, so each mark divided by it is a
    // share of the bar: a mark at 50 on a road 200 long stands at 0.25.
    const float length = level->totalTimeLine * PlayerMovement::speedDefault;
    bar->SetStarPosition(0, level->starsPos[0] / length);
    bar->SetStarPosition(1, level->starsPos[1] / length);
    bar->SetStarPosition(2, 1);
}

// Counts the star first, then decides what follows from the new total. `time` is the delay passed
// on with the star; the callers that play the 2-second star animation pass the same 2.
void GameManager::OnFinishOneStar(float time, bool endsRun, bool sendAnalytics) {
    const int starsGet = score_.AddStar(time);
    if (endless() && starsGet >= starSlots() && starSlots() > 0) {
        // More are to come: the next star's slot alone, at the bar's end, once this one has landed.
        auto* hud = UIManager::of(gameObject().world());
        if (RunPowerBar* bar = hud ? hud->runPower.get() : nullptr) bar->ShowOnlySlot(bar->slotOf(starsGet + 1), time + 0.5f);
    }
    // Tested for equality, so only the star that completes the set wins. An endless run is
    // excluded because its stars keep coming. The camera is held before the run is closed.
    if (endsRun && !endless() && starsGet == starsDefault()) {
        if (auto* cam = cameraFollow.get()) cam->Hold();
        EndGame(true);
    }
    if (sendAnalytics && starsGet >= 1 && starsGet <= 3) {
        logAndSend(gameObject().world(), "earn_" + std::to_string(starsGet) + "start_level_" + std::to_string(currentLevel_));
    }
}

void GameManager::SwitchingColorChangeSection() {
    if (!DoChangeColorBg) return;
    if (colorsBackground.empty()) {
        engine::log::error("GameManager: background colour change is on but colorsBackground is empty");
        return;
    }
    startRoutine(ChangeColorRoutine());
}

// Moves the background to a randomly picked colour in equal steps, one per frame. A channel going
// from 0.2 to 0.7 changes by 0.01 a frame over 50 frames. If the picked colour is the present one,
// the steps are zero and nothing visible happens.
engine::Routine GameManager::ChangeColorRoutine() {
    engine::Ref<engine::Camera> camRef = _camera;
    auto* cam = camRef.get();
    if (!cam) co_return;
    const engine::Color target =
        colorsBackground[world().random().range(static_cast<int>(colorsBackground.size()))];
    const engine::Color start = cam->backgroundColor;
    // Reduced motion: the colour drifts over three times as long.
    const int frames = reduced_motion::on(world()) ? 150 : 50;
    const float n = static_cast<float>(frames);
    const engine::Color step{(target.r - start.r) / n, (target.g - start.g) / n, (target.b - start.b) / n,
                             (target.a - start.a) / n};
    co_await engine::NextFrame();
    for (int i = 0; i < frames; ++i) {
        // The camera may be destroyed while the routine waits for the next frame, so the pointer
        // is fetched again after each wait and the fade stops when it is gone.
        cam = camRef.get();
        if (!cam) co_return;
        auto& c = cam->backgroundColor;
        c.r += step.r;
        c.g += step.g;
        c.b += step.b;
        c.a += step.a;
        co_await engine::NextFrame();
    }
}

// The first ending counts: a crash after a win, or a second crash, returns here until a revive
// sets the status back. The status turns over only after OnLoseGame, so what that method calls
// still finds the run open.
void GameManager::EndGame(bool isFinishLevel) {
    if (endGame()) return;
    OnLoseGame(isFinishLevel);
    AdMediator::Instance(gameObject().world()).RequestInterstitialAtRunEnd();
    RunStatus::of(gameObject().world()).setOver(true);
    countingProgress_ = false;
}

// Runs for a win as well as for a loss; isFinishLevel tells them apart. It saves the score,
// settles whether a revive may be offered, hands the figures to the HUD and starts the delayed
// panel.
void GameManager::OnLoseGame(bool isFinishLevel) {
    auto* hud = UIManager::of(gameObject().world());
    auto* player = SoundManager::of(gameObject().world());
    score_.SaveHighScore();
    // A won car finishes the road to its song: it paces the coins past the winning star by the
    // song's clock, so the song plays on (a stopped song reads 0 and the car would crawl).
    if (player && !isFinishLevel) player->PauseMusic();
    score_.SaveDataGame(currentLevel_, losePanel.get());
    auto* panel = losePanel.get();
    auto hideRevive = [panel] {
        if (panel) panel->HideRevive();
    };
    if (score_.starsGet() == starsDefault()) hideRevive();
    const float progress = runShare();
    // Too little of the run was covered to offer a revive: in an endless run with 3 slots, 5 coins
    // give 5 / 60, about 0.08, and the button is hidden.
    if (progress < 0.1f) hideRevive();
    if (player && !isFinishLevel) player->StopMusic();
    // A win is set to 100 outright, since the bar is refreshed only about once a second and may
    // lag behind. For a loss the fraction is cut off, so 0.479 shows as 47.
    percentAtEnd_ = isFinishLevel ? 100 : static_cast<int>(progress * 100);
    if (hud) {
        RunEnd end;
        end.won = isFinishLevel;
        end.endless = endless();
        end.level = currentLevel_;
        end.percent = percentAtEnd_;
        end.score = score_.point();
        end.coins = score_.runCoins();
        end.accuracy = score_.accuracy();
        end.newBest = score_.newHighScore() || score_.newBestCoins() || score_.newBestAccuracy();
        auto levels = MusicDataList::of(gameObject().world());
        end.nextLevelExists = levels && levels->forLevel(currentLevel_ + 1) != nullptr;
        end.grades = score_.Grades(currentLevel_);
        hud->SetResult(end);
    }
    startRoutine(ShowLosePanelRoutine());
    sendEvent(gameObject().world(), "game_failed");
}

engine::Routine GameManager::ShowLosePanelRoutine() {
    co_await engine::Wait(2);
    // The HUD is looked up after the wait, not before it, because it may have gone in the
    // meantime.
    if (auto* hud = UIManager::of(gameObject().world())) hud->EnableLosePanel();
}

// Notes the finish line and moves the music on, but does not end the run: the win comes from the
// completing star in OnFinishOneStar.
void GameManager::FinishedLevel() {
    finishedLevel_ = true;
    if (auto* player = SoundManager::of(gameObject().world())) player->PlayNextSong();
}

void GameManager::PauseGame() {
    // Paused again while counting in: the count starts over with the next resume.
    if (countIn_.counting()) {
        countIn_.Cancel();
        if (auto* hud = UIManager::of(gameObject().world())) hud->ShowCountIn(0);
    }
    // Drops a song restart or catch-up still under way. Otherwise FollowSongRestart, which runs
    // every frame even while paused, would set the time scale back to 1 under the pause panel.
    songRestart_.reset();
    catchingUp_ = false;
    engine::Time::setTimeScale(0);
    if (auto* hud = UIManager::of(gameObject().world())) hud->ActivePausePanel(true);
    if (auto* player = SoundManager::of(gameObject().world())) player->PauseMusic();
    countingProgress_ = false;
}

void GameManager::ResumeGame() {
    engine::World& world = gameObject().world();
    if (auto* hud = UIManager::of(world)) hud->ActivePausePanel(false);
    // A second resume during the count-in only closes the panel; the count keeps running and is
    // not begun again.
    if (countIn_.counting()) return;
    SoundManager* player = SoundManager::of(world);
    engine::AudioSource* song = player ? player->GetMusic() : nullptr;
    if (!song || !song->isPaused() || endGame()) {
        GoOn();
        return;
    }
    // The song's beat where it stands, from the road's beat list.
    const double at = song->timeAsDouble();
    double previous = -1, next = -1;
    if (RoadBuilder* road = RoadBuilder::of(world); road && road->timeLines) {
        const auto& beats = *road->timeLines;
        // Finds the first beat after the song's position, which needs the list sorted by time.
        // With beats at 10.0, 10.5 and 11.0 and the song at 10.6, next is 11.0 and previous is
        // 10.5. A song exactly on a beat has that beat as previous. Past the last beat, next stays
        // -1.
        auto after = std::upper_bound(beats.begin(), beats.end(), at,
                                      [](double t, const MusicTimeLine& b) { return t < b.timeline; });
        if (after != beats.end()) next = after->timeline;
        if (after != beats.begin()) previous = std::prev(after)->timeline;
        // Before the first beat there is no previous one, so the first two beats supply the
        // spacing: with beats at 1.0 and 1.5 and the song at 0.3, previous becomes 1.0 and next
        // 1.5.
        if (previous < 0 && after != beats.end() && std::next(after) != beats.end()) {
            previous = after->timeline;
            next = std::next(after)->timeline;
        }
    }
    double beat = 0, toNext = 0;
    ResumeCountIn::BeatAt(at, previous, next, song->pitch(), beat, toNext);
    carryOut(countIn_.Begin(beat, toNext));
}

// With a paused song in an open run, the time scale is left at the zero PauseGame set, and
// FollowSongRestart releases it later. In other cases game time goes on at once.
void GameManager::GoOn() {
    SoundManager* player = SoundManager::of(gameObject().world());
    engine::AudioSource* song = player ? player->GetMusic() : nullptr;
    countingProgress_ = true;
    if (song && song->isPaused() && !endGame()) {
        // A sound device takes a moment to start the song again (its clock stands till then):
        // the run stays held until the song moves, then catches up with it.
        songRestart_ = SongRestart{song->timeAsDouble(), engine::Time::unscaledTimeAsDouble() + kSongRestartWait};
        player->ResumeMusic();
        return;
    }
    engine::Time::setTimeScale(1);
    if (player) player->ResumeMusic();
}

void GameManager::FollowSongRestart() {
    // The raised scale set below lasts from one call to the next, a single frame. Left on longer,
    // it would carry the car past the song.
    if (catchingUp_) {
        catchingUp_ = false;
        engine::Time::setTimeScale(1);
    }
    if (!songRestart_) return;
    SoundManager* player = SoundManager::of(gameObject().world());
    engine::AudioSource* song = player ? player->GetMusic() : nullptr;
    const double now = song ? song->timeAsDouble() : 0;
    const double frame = engine::Time::unscaledDeltaTime();
    // The song's clock must have moved past where it was held, not merely be reported as playing.
    // The frame time must be above zero because it is the divisor below.
    if (song && song->isPlaying() && now > songRestart_->heldAt && frame > 0) {
        // The song is ahead by what it played since it moved: the next frame runs that much more
        // game time, so the car stands where the song does, as when it never stopped.
        const double ahead = std::min((now - songRestart_->heldAt) / std::max(0.01, static_cast<double>(song->pitch())),
                                      kSongRestartWait);
        // With the song held at 12.00 and now at 12.05, pitch 1 and a frame of 0.016 s, ahead is
        // 0.05 and the scale 1 + 0.05 / 0.016 = 4.125. The next frame, if as long, runs 0.066 s:
        // its own 0.016 plus the missing 0.05. Dividing by the pitch turns song time into real
        // time.
        engine::Time::setTimeScale(static_cast<float>(1 + ahead / frame));
        catchingUp_ = true;
        // Without a playing song, or once the wait is over, the run goes on at normal speed with
        // no catch-up, so that a silent sound device cannot hold it for good.
        songRestart_.reset();
    } else if (!song || !song->isPlaying() || engine::Time::unscaledTimeAsDouble() >= songRestart_->giveUpAt) {
        if (song && song->isPlaying()) engine::log::warning("the song did not go on; the run goes on without it");
        engine::Time::setTimeScale(1);
        songRestart_.reset();
    }
}

// The parts of a step are independent: a click above zero shows its number and sounds, resume lets
// the run go on, and over takes the number away. The run can therefore go on while the count is
// still on screen.
void GameManager::carryOut(const ResumeCountIn::Step& step) {
    auto* hud = UIManager::of(gameObject().world());
    if (step.click > 0) {
        if (hud) hud->ShowCountIn(step.click);
        if (auto* click = countInClick.get()) click->play();
    }
    if (step.resume) GoOn();
    if (step.over && hud) hud->ShowCountIn(0);
}

void GameManager::OnButtonHome() {
    if (PlayerMovement* car = PlayerMovement::of(gameObject().world())) car->OnGoHome();
    goBackHomeAction.invoke();
    // Home can be pressed from the pause panel, where the time scale is zero; it must not carry
    // over into the menu.
    engine::Time::setTimeScale(1);
    if (auto* player = SoundManager::of(gameObject().world())) player->PlayBgMusic();
    // Saved before the practice flag is cleared below, so the save still finds the run marked as
    // practice.
    score_.SaveDataGame(currentLevel_, losePanel.get());
    // Practice ends at home: the menu's next run is a run again.
    RunChoice::of(gameObject().world()).practice = false;
    logAndSend(gameObject().world(), "press_button_home");
    AdMediator::Instance(gameObject().world()).ShowDueInterstitial();
    TransitionScene::Instance(gameObject().world()).ChangeScene("Menu");
}

void GameManager::OnButtonRetry() {
    logAndSend(gameObject().world(), "press_button_retry");
    ReplayScene();
}

void GameManager::OnButtonNext() {
    // The world's choice is raised, not currentLevel_: the manager of the reloaded scene reads its
    // level from there. Whether a next level exists was worked out in OnLoseGame and is not
    // checked here.
    RunChoice::of(gameObject().world()).currentLevel += 1;
    ReplayScene();
}

void GameManager::ReplayScene() {
    AdMediator::Instance(gameObject().world()).ShowDueInterstitial();
    gameObject().world().loadScene("Main");
    // A retry may come from a paused run, and the new scene would otherwise start with its time
    // standing still.
    engine::Time::setTimeScale(1);
}

void GameManager::ContinueGame() {
    logAndSend(gameObject().world(), "press_button_revive");
    OnClickRewardAds();
}

void GameManager::OnClickRewardAds() {
    // The ad's answer comes through a callback that may outlast this object, so it is dropped when
    // the Ref no longer finds the manager.
    engine::Ref<GameManager> self(this);
    AdMediator::Instance(gameObject().world()).ShowRewardAds([self](bool isSuccess) {
        if (auto* gm = self.get()) gm->OnCompleteRewardAds(isSuccess);
    });
}

void GameManager::OnCompleteRewardAds(bool isSuccess) {
    // A failed ad changes nothing: the panel stays and the run remains over. A further success
    // after the one revive is ignored as well.
    if (!isSuccess || revived_) return;
    if (auto* panel = losePanel.get()) {
        panel->HideRevive();
        panel->Close();
    }
    if (PlayerMovement* car = PlayerMovement::of(gameObject().world())) {
        car->RevivePlayer();
        if (CameraFollow* follow = cameraFollow.get()) follow->Follow();
    }
    revivedAction.invoke();
    if (auto* hud = UIManager::of(gameObject().world())) hud->ShowTapToGoAfterRevive();
    revived_ = true;
    // Opens the run again, so EndGame can close it a second time and releases are scored again.
    // The progress bar stays still until the car's next start event, because EndGame turned
    // countingProgress_ off.
    RunStatus::of(gameObject().world()).setOver(false);
    sendEvent(gameObject().world(), "videoads_show");
}
