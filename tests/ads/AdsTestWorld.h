// A fresh world for the ads tests: its own simulated networks (made with the world), a private
// data folder, its own analytics log and a log capture; stepped at a fixed 60 frames a second.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDataFolder.h"
#include "engine/Analytics.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/sim/PlatformSimulation.h"

class AdsTestWorld : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    engine::sim::PlatformSimulation& sim() { return world.service<engine::sim::PlatformSimulation>(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kDt);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

    TestDataFolder data;
    engine::World world;
    engine::LogCapture log;
};
