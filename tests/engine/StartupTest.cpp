#include <gtest/gtest.h>

#include <filesystem>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/Startup.h"

namespace fs = std::filesystem;

// Startup opens the log before the store, so a store recovered at startup leaves its warning in
// the data folder's log.
TEST(Startup, ResolvesFoldersOpensLogThenRecoversTheStore) {
    TestDataFolder data;
    fs::create_directory(data.file("assets"));
    ScopedSetting assets("assets.folder", data.file("assets"));
    data.store().close();
    engine::files::writeWhole(data.file("prefs.sqlite"), std::string(4096, '\x07'));

    engine::StartupInfo info = engine::startup();
    EXPECT_EQ(info.dataFolder, data.path().string());
    EXPECT_EQ(info.assetsFolder, data.file("assets"));
    EXPECT_EQ(info.logFile, data.file("beatsling.log"));
    EXPECT_TRUE(data.store().isOpen());
    EXPECT_EQ(data.store().filePath(), data.file("prefs.sqlite"));
    engine::log::info("after startup");

    auto log = engine::files::readWhole(info.logFile);
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("moved it to " + data.file("prefs.sqlite.corrupt-")), std::string::npos) << *log;
    EXPECT_NE(log->find("after startup"), std::string::npos) << *log;
}

TEST(Startup, UnusableDataFolderStopsBeforeAnythingIsOpened) {
    TestDataFolder data;
    engine::files::writeWhole(data.file("blocker"), "x");
    ScopedSetting dataFolder("data.folder", data.file("blocker") + "/data");
    data.store().close();
    try {
        engine::startup();
        FAIL() << "no error";
    } catch (const engine::PathError& e) {
        EXPECT_NE(std::string(e.what()).find(data.file("blocker") + "/data"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(data.store().isOpen());
}
