// The log file stays within its size limit however long the game runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestDataFolder.h"
#include "engine/Assert.h"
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

// An error logged with a capture open is one the test looked for; the tests' main fails a test
// that logs any other.
TEST(Log, ACapturedErrorIsExpectedAndABrokenInvariantIsLoggedAsOne) {
    const size_t before = engine::log::uncapturedErrorCount();
    engine::LogCapture looking;
    engine::log::error("looked for");
    const int slots = 2;
    EXPECT_TRUE(ENGINE_ASSERT(slots == 2, "two slots"));
#ifdef NDEBUG
    const bool held = ENGINE_ASSERT(slots > 3, "three slots at least");  // release builds go on
    EXPECT_FALSE(held);
    EXPECT_EQ(engine::log::uncapturedErrorCount(), before);
    const auto lines = looking.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].level, engine::LogLevel::Error);
    EXPECT_EQ(lines[1].text.rfind("Engine invariant broken: three slots at least (slots > 3 at ", 0), 0u) << lines[1].text;
#else
    // A debug build stops at the broken invariant, saying which, after logging it as an error.
    EXPECT_EQ(engine::log::uncapturedErrorCount(), before);
    ASSERT_EQ(looking.lines().size(), 1u);
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the process may run helper threads
    EXPECT_DEATH(
        {
            engine::log::setStderrEnabled(true);
            (void)ENGINE_ASSERT(slots > 3, "three slots at least");
        },
        "Engine invariant broken: three slots at least \\(slots > 3 at ");
    GTEST_FLAG_SET(death_test_style, style);
#endif
}
