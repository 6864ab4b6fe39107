/*
 * Checks how assets are found and read under the folder named by the assets.folder setting. Each
 * test builds a TestAssets, which points that setting at a folder of its own, then writes files
 * with put() and reads them back through engine::resources.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "engine/Files.h"
#include "engine/Resources.h"
#include "engine/Settings.h"

namespace fs = std::filesystem;

namespace {
// An assets folder of its own inside the test's data folder.
struct TestAssets {
    // Members initialise in declaration order, which matters here: root is built from data, and
    // assets from root.
    TestDataFolder data;
    std::string root = data.file("assets");
    ScopedSetting assets{"assets.folder", root};
    TestAssets() { fs::create_directories(root + "/WayData"); }
    void put(const std::string& relative, const std::string& text) const {
        engine::files::writeWhole(root + "/" + relative, text);
    }
};
}  // namespace

TEST(Resources, TextAndJsonAssetsByPathAndMissingIsNone) {
    TestAssets assets;
    assets.put("WayData/level7.txt", "S S R\nL S\n");
    assets.put("MusicData.json", R"({"musics": [{"beats": [0.5, 1.0]}]})");
    EXPECT_EQ(engine::resources::assetPath("WayData/level7.txt"), assets.root + "/WayData/level7.txt");
    // loadText and loadJson take the name without its extension, while assetPath takes it in full.
    EXPECT_EQ(engine::resources::loadText("WayData/level7"), "S S R\nL S\n");
    EXPECT_EQ(engine::resources::loadText("WayData/level8"), std::nullopt);
    auto music = engine::resources::loadJson("MusicData");
    ASSERT_TRUE(music);
    EXPECT_DOUBLE_EQ((*music)["musics"][0]["beats"][1].get<double>(), 1.0);
    EXPECT_EQ(engine::resources::loadJson("SongInfos"), std::nullopt);
}

TEST(Resources, BrokenJsonAssetNamesFileAndLine) {
    TestAssets assets;
    // The comma before the closing brace, on the text's third line, is what breaks the JSON.
    assets.put("Cars.json", "{\n  \"cars\": [\n    {\"id\": 1,}\n  ]\n}\n");
    try {
        engine::resources::loadJson("Cars");
        FAIL() << "no error";
    } catch (const engine::ResourceError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find(assets.root + "/Cars.json"), std::string::npos) << m;
        EXPECT_NE(m.find("line 3"), std::string::npos) << m;
    }
}
