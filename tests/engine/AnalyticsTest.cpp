// The local analytics layer and the simulated platform services keep only a window of their
// records in memory, so a long session does not grow without end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestDataFolder.h"
#include "engine/Files.h"

#include "engine/Analytics.h"
#include "engine/Settings.h"
#include "engine/sim/PlatformSimulation.h"

using namespace engine;

TEST(Analytics, KeepsTheLatestEventsWithinItsBound) {
    Settings settings;
    settings.set("analytics.logFile", "false");
    Analytics a(settings, nullptr);
    const size_t n = 3 * Analytics::kKeptEvents + 7;
    for (size_t i = 0; i < n; ++i) a.record("Front", "e" + std::to_string(i));
    EXPECT_LE(a.events().size(), Analytics::kKeptEvents);
    EXPECT_GE(a.events().size(), Analytics::kKeptEvents / 2);
    EXPECT_EQ(a.events().back().name, "e" + std::to_string(n - 1));
    // What is kept is the unbroken tail, in order.
    const size_t first = n - a.events().size();
    for (size_t i = 0; i < a.events().size(); i += 997) EXPECT_EQ(a.events()[i].name, "e" + std::to_string(first + i));
}

// The events file turns over like the log: never much more than twice its limit on disk.
TEST(Analytics, EventsFileOverItsLimitMovesToDotOne) {
    TestDataFolder data;
    Analytics a(Settings::get(), nullptr);
    a.setFileLimit(2000);
    for (int i = 0; i < 500; ++i) a.record("Front", "event" + std::to_string(i));
    const std::string path = Analytics::logFilePath();
    EXPECT_LE(std::filesystem::file_size(path), 2100u);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), 2100u);
    auto last = engine::files::readWhole(path);
    ASSERT_TRUE(last);
    EXPECT_NE(last->find("\"event499\""), std::string::npos);
}

TEST(PlatformSimulation, KeepsTheLatestCallsWithinItsBound) {
    sim::PlatformSimulation sim;
    const int n = 3 * static_cast<int>(sim::PlatformSimulation::kKeptCalls);
    for (int i = 0; i < n; ++i) {
        sim.appEvents().logAppEvent("e" + std::to_string(i));
        sim.advance(1.0 / 60);
    }
    EXPECT_LE(sim.calls().size(), sim::PlatformSimulation::kKeptCalls + 1);
    EXPECT_EQ(sim.calls().back(), "AppEvents.logAppEvent e" + std::to_string(n - 1));
}
