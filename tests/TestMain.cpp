// The tests' main: every test runs on a headless platform of its own with the simulated services,
// as `play --headless` does, and with settings and a preference store of its own, so nothing one
// test sets reaches the next (the whole binary passes in one process, in any order). An error logged while the test had no LogCapture open (a failed hook,
// template or scene build it did not look for) fails the run: the test is named with the errors,
// and the program exits with a failure (ctest runs each test on its own, so it is that test's).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <memory>

#include "app/HeadlessPlatform.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/PreferenceStore.h"
#include "engine/ProgramServices.h"
#include "engine/Settings.h"

namespace {

// Made before each test and dropped after it: the program's services as a test sees them.
class FreshProgram : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        settings_ = std::make_unique<engine::Settings>();  // read from the default places on first use
        preferences_ = std::make_unique<engine::PreferenceStore>();
        platform_ = app::headlessPlatform();
        before_ = engine::installProgram({platform_.get(), settings_.get(), preferences_.get()});
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::installProgram(before_);
        preferences_.reset();
        platform_.reset();
        settings_.reset();
    }

private:
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::PreferenceStore> preferences_;
    std::unique_ptr<engine::Platform> platform_;
    engine::ProgramServices before_;
};

class UnexpectedErrors : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { mark_ = engine::log::uncapturedErrorCount(); }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const size_t now = engine::log::uncapturedErrorCount();
        if (now == mark_) return;
        std::string texts;
        for (const auto& t : engine::log::uncapturedErrorsSince(mark_)) texts += "\n  " + t;
        std::fprintf(stderr, "[  ERRORS  ] %s.%s logged %zu error(s) it did not capture:%s\n", test.test_suite_name(),
                     test.name(), now - mark_, texts.c_str());
        failed = true;
    }
    bool failed = false;

private:
    size_t mark_ = 0;
};


// A data folder for the whole test program and the commands its tests start, in place of the
// player's: a test that brings no folder of its own never reads or locks the player's data.
class ScratchDataFolder {
public:
    ScratchDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-tests-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        path_ = pattern;
        setenv("BEATSLING_DATA_FOLDER", path_.c_str(), 1);
    }
    ~ScratchDataFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ScratchDataFolder scratch;
    // For what runs outside a test (the tests' parameter lists are made before main).
    app::useHeadlessPlatform();
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    auto* watch = new UnexpectedErrors;  // the listener list owns them
    listeners.Append(watch);
    // After the watch, so it also sees what the test's store logs as it closes.
    listeners.Append(new FreshProgram);
    const int status = RUN_ALL_TESTS();
    return status != 0 ? status : watch->failed ? 1 : 0;
}
