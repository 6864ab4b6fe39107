// Whole autopilot runs of level 1 on a data folder that refuses writes: the run still ends won
// with every coin, and the coin balance the game holds is the one it earned.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "FaultFolders.h"
#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "common/TagsAndKeys.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

struct Fault {
    const char* name;
    // Breaks the folder; returns what keeps the fault in place until it is released, or nothing
    // when this machine cannot make the fault (mount(2) is root's).
    std::function<std::shared_ptr<void>(TestDataFolder&)> apply;
};

std::shared_ptr<void> injected(TestDataFolder& data, int code) {
    data.store().failWritesForTests(code);
    return std::shared_ptr<void>(new int(0), [&data](void* p) {
        data.store().failWritesForTests(0);
        delete static_cast<int*>(p);
    });
}

// A 64 KiB file system mounted over the folder, filled; `withStore`: a store made on it first.
std::shared_ptr<void> full(TestDataFolder& data, bool withStore) {
    data.store().close();
    fs::create_directory(data.file("full"));
    auto fsys = std::make_shared<FullFileSystem>(data.file("full"));
    if (!fsys->ok()) return nullptr;
    // The data folder moves onto it while the fault is held.
    struct Held {
        Held(std::shared_ptr<FullFileSystem> f, const std::string& folder) : fsys(std::move(f)), dataFolder("data.folder", folder) {}
        std::shared_ptr<FullFileSystem> fsys;
        ScopedSetting dataFolder;
    };
    auto held = std::make_shared<Held>(fsys, data.file("full"));
    if (withStore) {
        data.store().open(data.file("full/prefs.sqlite"));
        data.store().setInt("TutorialLoaded", 1);
    }
    fsys->fill();
    if (!withStore) data.store().open(data.file("full/prefs.sqlite"));
    return held;
}

std::shared_ptr<void> readOnly(TestDataFolder& data, bool withStore) {
    const std::string path = data.store().filePath();
    if (withStore) data.store().setInt("TutorialLoaded", 1);
    data.store().close();
    if (!withStore) fs::remove(path);
    auto ro = std::make_shared<ReadOnlyFolder>(data.path().string());
    if (!ro->ok()) return nullptr;
    data.store().open(path);
    return ro;
}

}  // namespace

TEST(FaultRun, AutopilotWinsWithItsCoinsWhateverTheStoreCannotDo) {
    engine::log::setStderrEnabled(false);
    LevelRunOptions options;
    options.startup = false;
    int healthyCoins = 0;
    int64_t healthyBalance = 0;  // beside the run's coins, those the car eats past the winning star
    {
        TestDataFolder data;
        RunResult healthy = runLevel(options);
        ASSERT_EQ(healthy.outcome, RunOutcome::Won);
        healthyCoins = healthy.coins;
        healthyBalance = data.store().getInt(TagsAndKeys::COIN_SAVE);
        ASSERT_GE(healthyBalance, healthyCoins);
    }
    const Fault faults[] = {
        {"every write fails: disk full", [](TestDataFolder& d) { return injected(d, SQLITE_FULL); }},
        {"every write fails: I/O error", [](TestDataFolder& d) { return injected(d, SQLITE_IOERR_WRITE); }},
        {"full file system, store made before", [](TestDataFolder& d) { return full(d, true); }},
        {"full file system, no store yet", [](TestDataFolder& d) { return full(d, false); }},
        {"read-only folder, store made before", [](TestDataFolder& d) { return readOnly(d, true); }},
        {"read-only folder, no store yet", [](TestDataFolder& d) { return readOnly(d, false); }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        TestDataFolder data;
        std::shared_ptr<void> hold = f.apply(data);
        if (!hold) {
            std::cout << "skipped, this machine cannot make the fault: " << f.name << "\n";
            continue;
        }
        engine::LogCapture log;
        RunResult run = runLevel(options);
        EXPECT_EQ(run.outcome, RunOutcome::Won);
        EXPECT_EQ(run.coins, healthyCoins);
        EXPECT_EQ(data.store().getInt(TagsAndKeys::COIN_SAVE), healthyBalance);  // held in memory if nowhere else
        size_t errors = 0;
        for (const auto& l : log.lines()) errors += l.level == engine::LogLevel::Error;
        EXPECT_LE(errors, 1u) << testing::PrintToString(log.texts());
        data.store().close();
        hold.reset();
    }
    engine::log::setStderrEnabled(true);
}
