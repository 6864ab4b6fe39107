// A level scene "Main" for the run controller's tests: the run controller, the HUD with its
// progress bar and buttons, the result panel, the music player with a 100 s song of beats every
// half second, and the camera. Nothing of the road or the car: tests start and crash the "car"
// through the calls the car would make. Stepped at 60 frames a second.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestDataFolder.h"
#include "car/CameraFollow.h"
#include "car/CarEvents.h"
#include "car/PlayerMovement.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/Analytics.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "hud/LosePanel.h"
#include "hud/RunPowerBar.h"
#include "hud/UIManager.h"
#include "music/SongClips.h"
#include "music/SoundManager.h"
#include "run/GameManager.h"
#include "run/UserData.h"
#include "track/MusicDataList.h"
#include "track/TrackSeams.h"

// Builds a small level scene in code and gives tests the means to open it, start it and look into
// it. The constructor fills the world's song list and clips and registers two scene builders, so
// it does the groundwork that open() needs. open() then sets the run choice, loads "Main" through
// buildMain, runs a frame and starts the song; startCar() comes after that. The accessors look
// their objects up in the world at the time of the call, so they still work after a reload. The
// counters live in the fixture, not in the scene, and keep adding up across loads.
class RunScene : public ::testing::Test {
protected:
    static constexpr float kSongLength = 100;
    static constexpr float kDt = 1.0f / 60;
    static constexpr float kSideButtonX = -600;

    RunScene() {
        auto music = std::make_shared<MusicDataList>();
        for (int level = 1; level <= 3; ++level) {
            MusicData entry;
            entry.fileName = "song" + std::to_string(level);
            // Beats fall at 1, 1.5, 2 and so on up to 99.5, which makes 198 per song, with none at
            // time 0 or at the very end. Steps of 0.5 are exact in a float, so the times do not
            // drift.
            for (float t = 1; t < kSongLength; t += 0.5f) {
                MusicTimeLine beat;
                beat.timeline = t;
                entry.musicTimeLines.push_back(beat);
            }
            music->entries.push_back(entry);
            SongClips::of(world).put("Music/" + entry.fileName, engine::AudioClip::makeSilent(entry.fileName, kSongLength));
        }
        MusicDataList::setFor(world, music);
        // Runs again at each load of "Main", so mainLoads is 1 after open() and a retry that
        // reloads the scene makes it 2.
        world.registerScene("Main", [this](engine::World& w) {
            ++mainLoads;
            buildMain(w);
        });
        world.registerScene("Menu", [this](engine::World&) { ++menuLoads; });
    }
    // Loads "Main" in `mode` for `level`, runs its first frame and loads the level's song, as the
    // track builder does.
    void open(PlayType mode = PlayType::level, int level = 1) {
        // Written before the load, so that anything reading the choice while the scene is built or
        // in its first frame sees this run's mode and level. Songs exist for levels 1 to 3.
        RunChoice::of(world).playType = mode;
        RunChoice::of(world).currentLevel = level;
        world.loadScene("Main");
        driver.runFrame();
        sound()->PlaySongAtLevel(level, false);
    }

    // What the car's first release does in the level scene (a checkpoint start at song time 0).
    void startCar() {
        // The menu music stops and the song starts at 0 before the car's events go out, so their
        // listeners already find the song playing. settingOff comes before started.
        sound()->StopBgMusic();
        sound()->PlayMusicAt(0);
        CarEvents& car = CarEvents::of(world);
        car.settingOff.invoke(CarStart::atCheckPoint);
        car.started.invoke();
    }

    // Adding 0.5 before the cast rounds to the nearest frame instead of cutting down: 0.01 s is
    // 0.6 of a frame and runs one, 0.005 s is 0.3 and runs none.
    void seconds(float s) { driver.runFrames(static_cast<int>(s * 60 + 0.5f)); }

    GameManager* gm() { return GameManager::of(world); }
    UIManager* hud() { return UIManager::of(world); }
    SoundManager* sound() { return SoundManager::of(world); }
    // Null until a run controller exists. reviveShown() and panelShown() use the result unchecked,
    // so call them after open().
    LosePanel* panel() { return gm() ? gm()->losePanel.get() : nullptr; }
    RunPowerBar* bar() { return hud() ? hud()->runPower.get() : nullptr; }
    // Reads the button's own flag, which says nothing about whether the panel around it is up; ask
    // panelShown() for that.
    bool reviveShown() { return panel()->reviveBtn->gameObject().activeSelf(); }
    bool panelShown() { return panel()->gameObject().activeSelf(); }
    size_t eventCount(const std::string& name) {
        size_t n = 0;
        // The comparison adds 0 or 1, so repeats of the same event are counted separately.
        for (auto& e : world.analytics().names("MyCloudAnalytics")) n += (e == name);
        return n;
    }

    // Declaration order matters: members are destroyed in reverse, so the driver goes before the
    // world it refers to, and the world goes while the log capture and data folder still exist.
    TestDataFolder data;
    engine::LogCapture log;
    engine::World world;
    engine::HeadlessDriver driver{world, kDt};
    int mainLoads = 0;
    int menuLoads = 0;
    int revives = 0;
    int homes = 0;

private:
    template <class T>
    static T& child(engine::GameObject& parent, const char* name) {
        // Creates the object in the current world, not in one passed in, so the world being built
        // must be the current one.
        auto& o = engine::World::current().createObject(name, &parent.transform());
        return o.addComponent<T>();
    }
    static engine::GameObject& node(engine::GameObject& parent, const char* name) {
        auto& o = engine::World::current().createObject(name, &parent.transform());
        o.addComponent<engine::RectTransform>();
        return o;
    }

    // Parts are made before whatever points to them, which is why the run controller, bound to the
    // camera and the result panel, comes last.
    void buildMain(engine::World& w) {
        auto& soundGo = w.createObject("SoundManager");
        auto& sm = soundGo.addComponent<SoundManager>();
        sm.music = &child<engine::AudioSource>(soundGo, "music");
        sm.musicBg = &child<engine::AudioSource>(soundGo, "musicBg");
        sm.musicBgClips = {engine::AudioClip::makeSilent("menu1", 30), engine::AudioClip::makeSilent("menu2", 40)};

        auto& camGo = w.createObject("Main Camera");
        camGo.setTag("MainCamera");
        auto& cam = camGo.addComponent<engine::Camera>();
        auto& follow = camGo.addComponent<CameraFollow>();

        auto& hudGo = w.createObject("HUD");
        hudGo.addComponent<engine::RectTransform>();
        auto& ui = hudGo.addComponent<UIManager>();
        ui.cointText = &child<engine::ui::TextLabel>(hudGo, "coins");
        auto& barGo = node(hudGo, "runPower");
        auto& runBar = barGo.addComponent<RunPowerBar>();
        auto& track = node(barGo, "track");
        track.getComponent<engine::RectTransform>()->sizeDelta = {600, 20};
        auto& marker = node(track, "car");
        // Both anchors sit on the track's left edge at half height, so the marker's x counts from
        // the left end: 0 is the start and 300 the middle of the 600 wide track.
        marker.getComponent<engine::RectTransform>()->anchorMin = {0, 0.5f};
        marker.getComponent<engine::RectTransform>()->anchorMax = {0, 0.5f};
        marker.getComponent<engine::RectTransform>()->setAnchoredPosition({0, 0});
        runBar.car = marker.getComponent<engine::RectTransform>();
        runBar.powerBar = &child<engine::ui::Image>(barGo, "fill");
        runBar.powerBar->setFillAmount(0);
        auto& slots = node(barGo, "stars");
        for (int i = 0; i < 3; ++i) {
            auto& slot = child<engine::ui::Image>(slots, "star");
            slot.sprite = engine::Sprite("starOff");
            // Slots start hidden, so one found active has been switched on since the build.
            slot.gameObject().setActive(false);
            runBar.stars.push_back(&slot);
        }
        runBar.starActive = engine::Sprite("starOn");
        runBar.starInactive = engine::Sprite("starOff");
        ui.runPower = &runBar;
        ui.pausePanel = &node(hudGo, "pausePanel");
        ui.pausePanel->setActive(false);
        ui.highScore = &child<engine::ui::TextLabel>(hudGo, "highScore");
        // A recognisable text: a label still showing it has not been written to.
        ui.highScore->text = "scene text";
        ui.highScore->gameObject().setActive(false);
        ui.newHighScoreImage = &child<engine::ui::Image>(hudGo, "newHighScore");
        ui.newHighScoreImage->gameObject().setActive(false);
        ui.tapStart_go = &node(hudGo, "tapStart");
        child<engine::ui::TextLabel>(*ui.tapStart_go, "tapText");
        ui.tapToGoAfterRevive = &node(hudGo, "tapToGoAfterRevive");
        ui.tapToGoAfterRevive->setActive(false);
        ui.checkPointText = &child<engine::ui::TextLabel>(hudGo, "checkPoint");
        // The side buttons start one slide short of their shown place, at the same x.
        auto sideButton = [&](const char* name) -> engine::GameObject& {
            auto& o = node(hudGo, name);
            o.getComponent<engine::RectTransform>()->setAnchoredPosition({kSideButtonX, 0});
            return o;
        };
        ui.b_openShop = &sideButton("shop").addComponent<engine::ui::Button>();
        ui.b_noAd = &sideButton("noAd").addComponent<engine::ui::Button>();
        // Bound as a plain object, without the Button component that the shop and no-ad entries
        // get.
        ui.b_setting = &sideButton("setting");
        ui.screenBlock = &node(hudGo, "screenBlock");
        auto& dim = node(hudGo, "dimParent");
        ui.opacityScreen = &node(dim, "opacityScreen");
        // A function that dresses an empty object as a star, not an object to copy. It captures
        // nothing, so it does not depend on this scene's objects.
        ui.starTemplate = [](engine::GameObject& o) {
            o.setName("flyingStar");
            o.addComponent<engine::RectTransform>();
            o.addComponent<engine::ui::Image>();
        };

        auto& panelGo = node(hudGo, "losePanel");
        auto& lose = panelGo.addComponent<LosePanel>();
        lose.pointText = &child<engine::ui::TextLabel>(panelGo, "percent");
        lose.retryBtn = &child<engine::ui::Button>(panelGo, "retry");
        lose.homeBtn = &child<engine::ui::Button>(panelGo, "home");
        lose.reviveBtn = &child<engine::ui::Button>(panelGo, "revive");
        lose.resultImage = &child<engine::ui::Image>(panelGo, "result");
        auto& starsContent = node(panelGo, "stars");
        for (int i = 0; i < 3; ++i) child<engine::ui::Image>(starsContent, "star").sprite = engine::Sprite("grey");
        lose.starsContent = &starsContent.transform();
        lose.yellowStar = engine::Sprite("yellow");
        // Hidden once filled, so panelShown() is false until something opens the panel.
        panelGo.setActive(false);
        ui._losePanel = &lose;

        auto& gmGo = w.createObject("GameManager");
        auto& run = gmGo.addComponent<GameManager>();
        run.cameraFollow = &follow;
        run._camera = &cam;
        // The same panel the HUD holds, so panel(), which goes through the controller, sees what
        // the HUD does to it.
        run.losePanel = &lose;
        run.colorsBackground = {engine::Color{0.2f, 0.4f, 0.6f, 1}};
        run.DoChangeColorBg = false;
        // Added to the controller just created, so a reload gives the new one its own single
        // handler and a revive is not counted twice.
        run.revivedAction += [this] { ++revives; };
        run.goBackHomeAction += [this] { ++homes; };
    }
};
