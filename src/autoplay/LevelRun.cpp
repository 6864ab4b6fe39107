#include "autoplay/LevelRun.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "autoplay/InputFilePlayer.h"
#include "car/CarCollider.h"
#include "car/ReleaseJudge.h"
#include "car/PlayerMovement.h"
#include "common/PlayAssist.h"
#include "engine/Settings.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/FrameLoop.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/ProgramServices.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Startup.h"
#include "engine/UiRaycast.h"
#include "engine/World.h"
#include "hud/LosePanel.h"
#include "hud/UIManager.h"
#include "music/SongClips.h"
#include "music/SoundManager.h"
#include "run/GameManager.h"
#include "common/TagsAndKeys.h"
#include "car/RunPace.h"
#include "frontend/OwnSongRun.h"
#include "frontend/RunChoice.h"
#include "scenes/MainScene.h"
#include "track/MusicDataList.h"
#include "track/RoadBuilder.h"
#include "track/RoadStream.h"

namespace {

// Without a limit a run that never ends stops after ten minutes of frames.
constexpr uint64_t kDefaultMaxFrames = 60ull * 600;
// A revive that was pressed but never paid leaves the panel up; give the advert this long.
constexpr uint64_t kReviveWaitFrames = 60ull * 20;
// Without the autopilot the car is started by one tap once the HUD has let go of the screen.
constexpr uint64_t kLoneTapFrame = 60;
constexpr const char* kClickTrackName = "click-track";

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Nearest rank, on a sorted list.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

FrameTimes frameTimes(std::vector<double> ms) {
    FrameTimes out;
    if (ms.empty()) return out;
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    out.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    out.p99 = percentile(ms, 99);
    out.max = ms.back();
    return out;
}

BeatError beatError(const std::vector<double>& signedMs) {
    std::vector<double> a;
    a.reserve(signedMs.size());
    for (double e : signedMs) a.push_back(std::fabs(e));
    std::sort(a.begin(), a.end());
    BeatError out;
    if (a.empty()) return out;
    size_t n = a.size();
    out.median = n % 2 ? a[n / 2] : (a[n / 2 - 1] + a[n / 2]) / 2;
    out.p95 = percentile(a, 95);
    out.max = a.back();
    return out;
}

// The game's music list with the level's entry replaced by the author's beats (the entries before
// it, when the game's list is shorter, repeat it).
std::shared_ptr<MusicDataList> customMusicList(int level, const std::vector<float>& beats) {
    auto list = MusicDataList::load();
    if (!list) list = std::make_shared<MusicDataList>();
    MusicData custom = MusicData::ofBeats(kClickTrackName, beats);
    if (static_cast<int>(list->entries.size()) < level) list->entries.resize(static_cast<size_t>(level), custom);
    list->entries[static_cast<size_t>(level - 1)] = custom;
    return list;
}

// The level's song, or a click track of its beats where the song's sound file is not there (the
// songs are rendered at build time; a click track keeps the clock and the length honest).
void provideSong(engine::World& world, int level) {
    auto list = MusicDataList::of(world);
    MusicData* entry = list ? list->forLevel(level) : nullptr;
    if (!entry) return;
    std::string path = "Music/" + entry->fileName;
    SongClips& clips = SongClips::of(world);
    if (clips.load(path)) return;
    std::vector<float> beats;
    for (const auto& t : entry->musicTimeLines) beats.push_back(t.timeline);
    engine::log::info("no sound file for " + path + ": playing a click track of its beats");
    clips.put(path, makeClickTrack(entry->fileName, beats));
}

// The run is on: not ended, or won with the car finishing the road past the winning star (its
// moves and coins there are the run's).
bool runGoesOn(engine::World& world) {
    GameManager* run = GameManager::of(world);
    if (!run) return false;
    if (!run->endGame()) return true;
    // An endless run is never won: its end is a crash.
    if (RoadStream::of(world)) return false;
    RoadBuilder* road = RoadBuilder::of(world);
    return run->score().starsGet() >= (road ? road->starsDefault : 3);
}

engine::Vector2 screenPointOf(engine::Vector2 world) {
    if (engine::Camera* cam = engine::Camera::main()) return cam->worldToScreenPoint({world.x, world.y, 0}).xy();
    return {0, 0};
}

class RunEndWatch : public engine::Behaviour {
public:
    bool ended = false;
    int pointsAtEnd = 0;
    int percentAtEnd = 0;

    void onUpdate() override {
        GameManager* gm = GameManager::of(gameObject().world());
        if (!gm) return;
        if (gm->endGame() && !ended) {
            pointsAtEnd = gm->score().point();
            percentAtEnd = gm->percentAtEnd();
        }
        ended = gm->endGame();
    }
};

// The car's place, once the song has moved kPathStep past the last one noted.
void notePath(engine::World& world, std::vector<PathPoint>& path) {
    if (!runSongPlaying(world)) return;
    const double t = runSongTime(world);
    if (!path.empty() && t < path.back().songTime + kPathStep) return;
    PlayerMovement* car = PlayerMovement::of(world);
    if (!car) return;
    const engine::Transform& at = car->transform();
    path.push_back(PathPoint{t, at.position().x, at.position().y, at.rotation()});
}

void summarizeReleases(RunResult& summary, const std::vector<ReleaseGrade>& grades) {
    ReleaseSummary& r = summary.releases;
    r.count = static_cast<int>(grades.size());
    int credit = 0, streak = 0;
    for (ReleaseGrade g : grades) {
        switch (g) {
            case ReleaseGrade::perfect: ++r.perfect; break;
            case ReleaseGrade::great: ++r.great; break;
            case ReleaseGrade::good: ++r.good; break;
            case ReleaseGrade::early: ++r.early; break;
            case ReleaseGrade::late: ++r.late; break;
        }
        credit += releaseCredit(g);
        streak = releaseCredit(g) > 0 ? streak + 1 : 0;
        summary.combo = std::max(summary.combo, streak);
    }
    summary.accuracy = grades.empty() ? 0 : static_cast<double>(credit) / static_cast<double>(grades.size());
    std::vector<double> e = summary.releaseErrorsMs;
    if (e.empty()) return;
    std::sort(e.begin(), e.end());
    size_t n = e.size();
    r.medianMs = n % 2 ? e[n / 2] : (e[n / 2 - 1] + e[n / 2]) / 2;
    r.p95Ms = beatError(summary.releaseErrorsMs).p95;
}

}  // namespace

engine::AudioClipPtr makeClickTrack(const std::string& name, const std::vector<float>& beats, float tail) {
    constexpr int kRate = 11025;  // plenty for a 1760 Hz tick
    constexpr float kTickSeconds = 0.015f, kTickHz = 1760;
    float last = 0;
    for (float b : beats)
        if (b >= 0 && b <= kMaxSongSeconds) last = std::max(last, b);
    size_t frames = static_cast<size_t>(std::ceil((last + tail) * kRate));
    std::vector<float> samples(frames, 0.0f);
    const int tick = static_cast<int>(kTickSeconds * kRate);
    for (float b : beats) {
        if (!(b >= 0 && b <= kMaxSongSeconds)) continue;
        size_t start = static_cast<size_t>(std::llround(static_cast<double>(b) * kRate));
        for (int i = 0; i < tick && start + static_cast<size_t>(i) < frames; ++i) {
            float t = static_cast<float>(i) / kRate;
            float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(tick);
            samples[start + static_cast<size_t>(i)] = 0.8f * envelope * std::sin(2 * 3.14159265f * kTickHz * t);
        }
    }
    auto clip = std::make_shared<engine::AudioClip>(name, last + tail, kRate, 1);
    clip->setSamples(std::move(samples));
    return clip;
}

namespace {

void stopOnSceneFault(const engine::World& world) {
    if (world.sceneFaults().empty()) return;
    throw SceneBuildError("scene \"" + world.activeSceneName() + "\" cannot be built: " + world.sceneFaults().front());
}

}  // namespace

const char* outcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Won: return "won";
        case RunOutcome::Crashed: return "crashed";
        case RunOutcome::TimedOut: return "timeout";
        case RunOutcome::NotRun: break;
    }
    return "none";
}

RunResult runLevel(const LevelRunOptions& options) {
    engine::Platform* platform = engine::currentPlatform();
    if (!platform) throw engine::PlatformError("No platform was chosen to run the level on");
    return runLevel(options, *platform);
}

RunResult runLevel(const LevelRunOptions& options, engine::Platform& platform) {
    const double cpuStart = processCpuMs();
    if (!platform.clock) throw engine::PlatformError("The platform '" + platform.name + "' has no frame clock");
    if (options.startup) engine::startup();
    // Checked here, where a bad value can end the run with its message, not inside the scene load.
    (void)scenes::main_values::levelStep(engine::Settings::get());

    RunResult summary;
    summary.level = options.level;
    summary.mode = options.endless ? "endless" : "level";
    {
        engine::ProgramServices program = engine::installedProgram();
        program.platform = &platform;
        if (options.preferences) program.preferences = options.preferences;
        engine::World world(program);
        if (options.seed) world.random().seed(*options.seed);
        summary.seed = world.random().initialSeed();
        summary.assist = play_assist::on(world);
        // The run's level and mode; its pace (base speed, no checkpoint reached), its music list
        // and song clips start fresh with its world.
        RunChoice& choice = RunChoice::of(world);
        choice.currentLevel = options.level;
        choice.playType = options.endless ? PlayType::endless : PlayType::level;
        choice.replaying = options.replaying;
        choice.endlessSongs = options.endlessSongs;
        if (options.practice) {
            choice.practice = true;
            choice.practiceSpeed = options.practice->speed;
            choice.practiceFromFlag = options.practice->fromFlag;
            summary.practice = true;
        }
        if (options.layoutText) {
            MusicDataList::setFor(world, customMusicList(options.level, options.beats));
            SongClips::of(world).put(std::string("Music/") + kClickTrackName,
                                     makeClickTrack(kClickTrackName, options.beats));
        } else {
            provideSong(world, options.level);
        }
        scenes::registerGameScenes(world);
        if (options.onWorld) options.onWorld(world);
        // Each level scene load is a run of the session, recorded on its own.
        std::vector<InputRecorder> sessionRecorders;
        std::vector<engine::Ref<GameManager>> sessionControllers;
        world.sceneLoaded += [&summary, &world, &sessionRecorders, &sessionControllers](std::string_view scene) {
            if (scene != scenes::kMainScene) return;
            ++summary.levelSceneLoads;
            const RunChoice& choice = RunChoice::of(world);
            SessionRun run;
            run.level = choice.currentLevel;
            run.endless = choice.playType == PlayType::endless;
            // The run controller has taken a practice's flag into the checkpoint count by now.
            run.startFlag = RunPace::of(world).checkPoint;
            if (choice.practice) run.practice = LevelRunOptions::Practice{run.startFlag, choice.practiceSpeed};
            summary.sessionRuns.push_back(std::move(run));
            sessionRecorders.emplace_back();
            sessionControllers.emplace_back(GameManager::of(world));
        };
        if (options.layoutText) {
            // The builder lays the road in its start hook, which runs inside the load: hand it
            // the layout between the creation hooks and the start hooks.
            std::string layout = *options.layoutText;
            std::optional<int> beatLimit = options.beatLimit;
            world.sceneLoaded += [layout, beatLimit, &world](std::string_view) {
                if (RoadBuilder* builder = RoadBuilder::of(world)) {
                    builder->layoutOverride = layout;
                    builder->beatLimitOverride = beatLimit;
                }
            };
        }
        if (!world.hasScene(options.scene)) throw std::invalid_argument("no scene named \"" + options.scene + "\"");
        world.loadScene(options.scene);
        stopOnSceneFault(world);
        if (options.practice && options.practice->fromFlag > 0) {
            const RoadBuilder* road = RoadBuilder::of(world);
            const size_t flags = road ? road->flags.size() : 0;
            if (static_cast<size_t>(options.practice->fromFlag) > flags)
                throw PracticeError("the road of level " + std::to_string(options.level) + " has " + std::to_string(flags) +
                                    (flags == 1 ? " flag" : " flags") + ", so there is no flag " +
                                    std::to_string(options.practice->fromFlag) + " to practise from");
        }

        GameManager* gm = GameManager::of(world);
        const engine::Ref<GameManager> firstRun(gm);
        if (gm)
            for (int i = 0; i < options.speedStepsBeforeStart; ++i) gm->ramp().IncreaseCarSpeed();
        std::vector<ReleaseGrade> grades;
        if (CarCollider* contacts = world.findObjectOfType<CarCollider>()) {
            CarEvents::of(world).released.add(*contacts, [&summary, &grades, &world](const ReleaseJudgement& j) {
                if (!runGoesOn(world)) return;
                summary.releaseErrorsMs.push_back(j.errorMs);
                summary.idealReleases.push_back(j.songTime - j.errorMs / 1e3);
                grades.push_back(j.grade);
            });
            // Tied to this car: a reloaded scene's car is not the run's.
            CarEvents::of(world).coinEaten.add(*contacts, [&summary, &world](const CoinPickup& pickup) {
                // A won run's car finishes the road: the coins it takes past the winning star are
                // the run's too. A crashed car takes none.
                if (!runGoesOn(world)) return;
                ++summary.coins;
                if (pickup.onTime == 0) ++summary.coinsOnTime;
                summary.coinErrorsMs.push_back((static_cast<double>(pickup.songTime) - pickup.timeLine) * 1e3);
                summary.coinBeats.push_back(pickup.timeLine);
            });
        }

        // Points go on counting after the end; the run's are those at its end, read in the frame
        // step right after the contact that ended it, before the points routine steps again.
        RunEndWatch& watch = world.createObject("RunEndWatch").addComponent<RunEndWatch>();
        // Read after the loop, whatever scenes came and went (a retry, a way back to the menu).
        world.dontDestroyOnLoad(watch.gameObject());
        // The platform's frames: equal ones headless, so a run replays exactly; a window's at the
        // display's pace, with the device's events before each.
        engine::FrameClock& clock = *platform.clock;
        engine::FrameLoop driver(world, clock, platform.input.get());
        AutopilotSettings pilotSettings;
        pilotSettings.releaseWithinDegrees = options.releaseWithinDegrees;
        pilotSettings.revive = options.revive;
        Autopilot pilot(pilotSettings);
        std::optional<InputFilePlayer> filePlayer;
        if (options.inputMoves) filePlayer.emplace(*options.inputMoves);
        const bool autopilotPlays = options.autoplay && !filePlayer;
        summary.input = filePlayer ? "file" : autopilotPlays ? "autopilot" : "pointer";
        InputRecorder recorder;
        const uint64_t maxFrames =
            options.maxFrames.value_or(options.untilStopped ? std::numeric_limits<uint64_t>::max() : kDefaultMaxFrames);
        std::vector<double> workMs;

        uint64_t revivePressedAt = 0;
        int revivesPressed = 0;
        bool ended = false;
        bool tapped = false;
        double lastSongTime = 0;
        int beatsPassed = 0;
        while (true) {
            GameManager* run = GameManager::of(world);
            LosePanel* panel = run ? run->losePanel.get() : nullptr;
            if (panel && panel->gameObject().activeInHierarchy() && !options.untilStopped) {
                engine::ui::Button* revive = panel->reviveBtn.get();
                bool offered = revive && revive->gameObject().activeInHierarchy() && revive->canClick();
                bool pending = autopilotPlays && options.revive && pilot.revivesPressed() == 0 && offered;
                bool waitingForAdvert = revivesPressed > 0 && driver.framesRun() - revivePressedAt < kReviveWaitFrames;
                if (!pending && !waitingForAdvert) {
                    ended = true;
                    break;
                }
            }
            if (driver.framesRun() >= maxFrames) break;
            if (options.stop && options.stop->load()) break;
            if (options.maxSongSeconds && lastSongTime >= *options.maxSongSeconds) break;

            // The summary is of the first run: a retry's moves (its song starts again) are not its.
            const bool recording = runGoesOn(world) && firstRun.get() && firstRun.get() == GameManager::of(world);
            // The clock first: a window's waits there for the display, which is not the frame's
            // work; the file's moves are stamped within the frame's span.
            const float dt = clock.nextFrameTime();
            bool overridden = options.pilotOverride && options.pilotOverride(world, driver.pointer());
            if (filePlayer) {
                if (!overridden) filePlayer->beforeFrame(world, driver.pointer(), dt);
            } else if (autopilotPlays && !overridden) {
                pilot.beforeFrame(world, driver.pointer());
                if (pilot.revivesPressed() > revivesPressed) {
                    revivesPressed = pilot.revivesPressed();
                    revivePressedAt = driver.framesRun();
                }
            } else if (!options.autoplay && !options.untilStopped && !overridden && !tapped &&
                       driver.framesRun() >= kLoneTapFrame) {
                auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
                if (!cars.empty()) {
                    engine::Vector2 at = screenPointOf(cars.front()->transform().position().xy());
                    if (!engine::ui::isPointerOverUi(at)) {
                        driver.pointer().hold(1, at);
                        tapped = true;
                    }
                }
            }
            if (recording) recorder.beforeFrame(world, dt);
            auto start = std::chrono::steady_clock::now();
            driver.runFrame(dt);
            workMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (recording) {
                recorder.afterFrame(world);
                notePath(world, summary.path);
            }
            if (!sessionRecorders.empty() && sessionControllers.back().get() == GameManager::of(world)) {
                if (runGoesOn(world)) sessionRecorders.back().afterFrame(world);
                if (GameManager* now = sessionControllers.back().get(); now && now->endGame()) summary.sessionRuns.back().ended = true;
            }
            if (driver.quitRequested()) break;
            if (options.afterFrame && !options.afterFrame(world)) break;
            stopOnSceneFault(world);  // a scene loaded since (a retry, the level from the menu)
            // The run's end stops the song (back to 0), and reaching the finish line then starts the
            // next level's song on the same source: keep where the level's song was when the run ended.
            GameManager* after = GameManager::of(world);
            if (SoundManager* s = SoundManager::of(world))
                if (engine::AudioSource* m = s->GetMusic(); m && m->isPlaying() && !(after && after->endGame())) {
                    // An endless run's songs follow one another: its time is the run's.
                    RoadStream* stream = RoadStream::of(world);
                    lastSongTime = stream ? stream->runSeconds(m->time()) : m->time();
                    if (stream) beatsPassed = stream->beatsPassed(m->time());
                }
        }

        GameManager* run = GameManager::of(world);
        if (run) {
            summary.stars = run->score().starsGet();
            summary.points = watch.ended ? watch.pointsAtEnd : run->score().point();
            summary.revivesTaken = run->revived() ? 1 : 0;
        }
        RoadBuilder* builder = RoadBuilder::of(world);
        if (RoadStream::of(world)) {
            summary.beats = beatsPassed;
        } else if (builder && builder->timeLines && builder->parentGo) {
            summary.beats = static_cast<int>(builder->timeLines->size());
        }
        const int starsToWin = builder ? builder->starsDefault : 3;
        // A person's run stops when the window closes: it ended if the run controller says so.
        if (options.untilStopped && run && run->endGame()) ended = true;
        if (!ended)
            summary.outcome = RunOutcome::TimedOut;
        else
            summary.outcome = !options.endless && summary.stars >= starsToWin ? RunOutcome::Won : RunOutcome::Crashed;
        if (ended && watch.ended) {
            summary.percent = watch.percentAtEnd;
        } else if (UIManager* ui = UIManager::of(world)) {
            summary.percent = static_cast<int>(std::clamp(ui->GetRunPowerBar(), 0.0f, 1.0f) * 100);
        }
        summary.songTime = lastSongTime;
        summary.moves = std::move(recorder.moves);
        for (size_t i = 0; i < sessionRecorders.size() && i < summary.sessionRuns.size(); ++i)
            summary.sessionRuns[i].moves = std::move(sessionRecorders[i].moves);
        summary.frames = driver.framesRun();
        summary.beatErrorMs = beatError(summary.coinErrorsMs);
        summary.timing = coinTiming(summary.coinErrorsMs);
        summary.frameMs = frameTimes(std::move(workMs));
        summarizeReleases(summary, grades);
        if (options.endless) summary.mySongs = OwnSongRun::of(world).endlessSongs();
        if (options.beforeWorldEnds) options.beforeWorldEnds(world);
    }
    summary.cpuMs = processCpuMs() - cpuStart;
    return summary;
}
