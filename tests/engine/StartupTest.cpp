#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "engine/DataFolderLock.h"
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

namespace {
void touchAt(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}
}  // namespace

// Holding the folder, startup clears the temporary files a killed write left: only regular files
// named as ours, only those older than the lock, in the folder and the folders directly in it.
TEST(Startup, RemovesOnlyOurOwnStaleTemporaryFiles) {
    TestDataFolder data;
    data.store().close();
    const time_t past = std::time(nullptr) - 3600;
    const time_t later = std::time(nullptr) + 3600;  // written after the lock was taken
    const std::string outside = data.file("outside.bin");
    engine::files::writeWhole(outside, "keep");
    fs::create_directories(data.file("songs/deeper"));
    fs::create_directory(data.file(".beatsling-tmp-folder"));
    struct Entry {
        std::string name;
        time_t at;
        bool removed;
    };
    const Entry entries[] = {
        {".beatsling-tmp-a1b2c3", past, true},  {"songs/.beatsling-tmp-x9y8z7", past, true},
        {".beatsling-tmp-late00", later, false}, {"songs/deeper/.beatsling-tmp-q1w2e3", past, false},
        {"beatsling-tmp-plain", past, false},    {"song.mp3.part-abcdef", past, false},
        {".other-tmp-123456", past, false},
    };
    for (const Entry& e : entries) {
        engine::files::writeWhole(data.file(e.name), std::string(1000, 'x'));
        touchAt(data.file(e.name), e.at);
    }
    fs::create_symlink(outside, data.file(".beatsling-tmp-link00"));
    touchAt(data.file(".beatsling-tmp-link00"), past);
    touchAt(outside, past);

    engine::startup();
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(data.file(e.name)), !e.removed) << e.name;
    EXPECT_TRUE(fs::is_symlink(data.file(".beatsling-tmp-link00")));
    EXPECT_EQ(engine::files::readWhole(outside), "keep");
    EXPECT_TRUE(fs::is_directory(data.file(".beatsling-tmp-folder")));
    auto log = engine::files::readWhole(data.file("beatsling.log"));
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("removed 2 temporary files an earlier run left in " + data.path().string()), std::string::npos)
        << *log;
}

// A second holder of one folder is turned away with one line naming the folder and the holder;
// the holder letting go (or ending) frees it. Startup to read takes no lock.
TEST(Startup, ASecondCopyOnTheSameDataFolderIsTurnedAway) {
    TestDataFolder data;
    data.store().close();
    engine::DataFolderLock other;  // another copy of the game: its own open of the lock file
    other.acquire(data.path().string());
    try {
        engine::startup();
        FAIL() << "no error";
    } catch (const engine::DataFolderBusy& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.find('\n'), std::string::npos) << m;
        EXPECT_NE(m.find("(process " + std::to_string(getpid()) + ") is using the data folder " + data.path().string()),
                  std::string::npos)
            << m;
    }
    EXPECT_FALSE(data.store().isOpen());
    EXPECT_NO_THROW(engine::startup(engine::StartupMode::ReadOnly));
    other.release();
    EXPECT_NO_THROW(engine::startup());
    EXPECT_TRUE(engine::DataFolderLock::process().holds(data.path().string()));
    EXPECT_THROW(other.acquire(data.path().string()), engine::DataFolderBusy);
}
