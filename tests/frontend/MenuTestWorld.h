// The menu scene in a fresh world with a private data folder, a song list of the test's own whose
// links point at a loopback server the test runs, and stand-ins for the other scenes that count
// their loads. Frames are stepped at 60 a second; between frames the HTTP client may wait on its
// sockets (never on a clock), so a transfer moves on without the test sleeping.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "engine/AudioClip.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "frontend/LevelButton.h"
#include "frontend/MenuScene.h"
#include "music/SongClips.h"
#include "common/ProgressKeys.h"
#include "scenes/MenuLayout.h"
#include "track/SongInfoList.h"

class MenuTestWorld : public ::testing::Test {
protected:
    MenuTestWorld() {
        // Every level's song ships with the game unless a test says otherwise.
        for (int i = 1; i <= 12; ++i)
            SongClips::of(world).put("Music/level" + std::to_string(i), engine::AudioClip::makeSilent("level", 60));
        world.registerScene("Menu", [this](engine::World& w) {
            ++menuLoads;
            // The test's own song list, in place of the shipped one the scene would read.
            SongInfoList::setFor(w, songList(songs));
            scenes::buildMenuScene(w);
        });
        world.registerScene("Main", [this](engine::World&) { ++mainLoads; });
        world.registerScene("Tutorial", [this](engine::World&) { ++tutorialLoads; });
    }

    // A setting for this test only.
    void setting(const std::string& key, const std::string& value) { settings_.set(key, value); }

    std::shared_ptr<SongInfoList> songList(int n) {
        auto list = std::make_shared<SongInfoList>();
        for (int i = 1; i <= n; ++i) {
            SongInfoEntry s;
            s.songInfo.name = "Song " + std::to_string(i);
            s.songInfo.author = "Band " + std::to_string(i);
            s.songInfo.link = server.url("/songs/level" + std::to_string(i) + ".mp3");
            s.songInfo.musicDataName = "level" + std::to_string(i);
            list->songInfos.push_back(s);
        }
        return list;
    }

    // Opens the menu with a song list of `songs`; `played`: the level scene was opened before.
    MenuScene& openMenu(int songs = 10, bool played = true) {
        if (played) data.store().setInt(ProgressKeys::TUTORIAL_LOADED, 1);
        this->songs = songs;
        world.loadScene("Menu");
        MenuScene* menu = MenuScene::of(world);
        EXPECT_NE(menu, nullptr);
        driver.runFrame();  // the level buttons start
        return *menu;
    }

    LevelButton& levelButton(int level) {
        engine::Transform* child = MenuScene::of(world)->levelButtonContain->child(level - 1);
        EXPECT_NE(child, nullptr);
        return *child->gameObject().getComponent<LevelButton>();
    }

    // One frame, after letting the HTTP client wait up to `waitMs` for its sockets.
    void frame(int waitMs = 2) {
        world.service<engine::HttpClient>().waitForActivity(waitMs);
        driver.runFrame();
    }
    template <class Pred>
    bool framesUntil(Pred pred, int maxFrames, int waitMs = 2) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            frame(waitMs);
        }
        return pred();
    }

    // Files of the data folder (and its folders) other than the store and the log, as paths from it.
    std::vector<std::string> dataFiles() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(data.path())) {
            if (e.is_directory()) continue;
            std::string name = std::filesystem::relative(e.path(), data.path()).string();
            if (name.rfind(engine::PreferenceStore::kFileName, 0) == 0 || name.find(".log") != std::string::npos) continue;
            out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    TestDataFolder data;
    LoopbackHttpServer server;
    engine::LogCapture log;
    ScopedSettings settings_;  // before the world: put back after it has gone
    engine::World world;
    engine::HeadlessDriver driver{world};
    int songs = 10;
    int menuLoads = 0, mainLoads = 0, tutorialLoads = 0;
};
