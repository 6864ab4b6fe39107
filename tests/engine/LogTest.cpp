// The log file stays within its size limit however long the game runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestDataFolder.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

TEST(Log, FileOverItsLimitMovesToDotOneAndAFreshOneStarts) {
    TestDataFolder data;
    const std::string path = data.file("beatsling.log");
    const size_t limit = 2000;
    engine::log::setStderrEnabled(false);
    engine::log::setFileLimit(limit);
    {
        std::ofstream(path) << std::string(limit + 1, 'x') << '\n';  // left big by an earlier run
    }
    ASSERT_TRUE(engine::log::setFile(path));
    EXPECT_TRUE(fs::exists(path + ".1"));
    EXPECT_EQ(fs::file_size(path), 0u);

    const std::string line = "a line of the game's log, 40 chars long";
    for (int i = 0; i < 500; ++i) engine::log::info(line + std::to_string(i));
    engine::log::info("the last line");
    EXPECT_LE(fs::file_size(path), limit + 64);
    EXPECT_LE(fs::file_size(path + ".1"), limit + 64);
    auto text = engine::files::readWhole(path);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("info: the last line\n"), std::string::npos);

    engine::log::setFile("");
    engine::log::setFileLimit(engine::log::kDefaultFileLimit);
    engine::log::setStderrEnabled(true);
}
