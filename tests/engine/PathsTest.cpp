#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "engine/Paths.h"
#include "engine/Settings.h"

namespace fs = std::filesystem;

namespace {
// Sets an environment variable for one scope and puts back what was there.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(const char* n, const char* value) : name(n) {
        if (const char* o = getenv(n)) old = o;
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~ScopedEnv() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const engine::PathError& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(Paths, DataFolderFromSettingIsCreatedOnFirstUse) {
    TestDataFolder data;
    std::string nested = data.file("a/b/c");
    ScopedSetting dataFolder("data.folder", nested);
    EXPECT_EQ(engine::paths::dataFolder(), nested);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(engine::paths::dataFile("prefs.sqlite"), nested + "/prefs.sqlite");
    EXPECT_TRUE(fs::is_empty(nested));  // the write probe is gone
}

TEST(Paths, DataFolderDefaultsUnderXdgDataHomeThenHome) {
    TestDataFolder data;
    ScopedSetting noSetting("data.folder", std::nullopt);
    ScopedEnv noOverride("BEATSLING_DATA_FOLDER", nullptr);
    {
        ScopedEnv xdg("XDG_DATA_HOME", data.file("xdg").c_str());
        EXPECT_EQ(engine::paths::dataFolder(), data.file("xdg") + "/beatsling");
    }
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", data.file("home").c_str());
    EXPECT_EQ(engine::paths::dataFolder(), data.file("home") + "/.local/share/beatsling");
    EXPECT_TRUE(fs::is_directory(data.file("home") + "/.local/share/beatsling"));
}

// A folder that cannot be made or written stops with its name and the setting that moves it.
TEST(Paths, UnusableDataFolderNamesFolderAndSetting) {
    TestDataFolder data;
    std::ofstream(data.file("plainfile")) << "x";
    for (std::string bad : {data.file("plainfile") + "/sub", data.file("plainfile"), std::string("/proc/beatsling")}) {
        ScopedSetting dataFolder("data.folder", bad);
        std::string m = messageOf([] { engine::paths::dataFolder(); });
        EXPECT_NE(m.find(bad), std::string::npos) << m;
        EXPECT_NE(m.find("data.folder"), std::string::npos) << m;
        EXPECT_NE(m.find("BEATSLING_DATA_FOLDER"), std::string::npos) << m;
    }
}

TEST(Paths, AssetsFolderFromSettingOrEnvironment) {
    TestDataFolder data;
    fs::create_directories(data.file("fromSetting"));
    fs::create_directories(data.file("fromEnv"));
    ScopedEnv env("BEATSLING_ASSETS", data.file("fromEnv").c_str());
    EXPECT_EQ(engine::paths::assetsFolder(), data.file("fromEnv"));
    ScopedSetting assets("assets.folder", data.file("fromSetting"));
    EXPECT_EQ(engine::paths::assetsFolder(), data.file("fromSetting"));
}

// A folder named on purpose that is not there is an error, not a reason to quietly use another.
TEST(Paths, MissingGivenAssetsFolderIsNamed) {
    TestDataFolder data;
    ScopedEnv env("BEATSLING_ASSETS", data.file("nowhere").c_str());
    std::string m = messageOf([] { engine::paths::assetsFolder(); });
    EXPECT_NE(m.find(data.file("nowhere")), std::string::npos) << m;
    EXPECT_NE(m.find("BEATSLING_ASSETS"), std::string::npos) << m;
}

TEST(Paths, AssetsFolderFallsBackBesideTheExecutable) {
    TestDataFolder data;
    ScopedEnv env("BEATSLING_ASSETS", nullptr);
    // The build copies assets/ beside its programs, the test program among them.
    EXPECT_EQ(engine::paths::assetsFolder(), engine::paths::executableFolder() + "/assets");
}
