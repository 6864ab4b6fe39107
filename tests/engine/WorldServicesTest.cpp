// What a world is handed (the program's settings, store and platform) and what it owns (random
// source, analytics, listener volume, clocks): a world reads its own, and nothing of a world is
// left behind in the static clocks once it ends, whatever the order worlds end in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedPlatform.h"
#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Notes the frame time the static clock gives it in each of its world's steps.
struct ClockReader : Behaviour {
    std::vector<float> seen;
    void onUpdate() override { seen.push_back(Time::deltaTime()); }
};

TEST(WorldServices, AWorldIsHandedItsProgramsServicesAndOwnsTheRest) {
    Settings settings;
    settings.set("random.seed", "42");
    settings.set("physics.step", "0.01");
    PreferenceStore store;
    auto platform = app::headlessPlatform();
    World world(ProgramServices{platform.get(), &settings, &store});
    EXPECT_EQ(&world.settings(), &settings);
    EXPECT_EQ(&world.preferences(), &store);
    EXPECT_EQ(world.platform(), platform.get());
    EXPECT_FLOAT_EQ(world.timeState().fixedDeltaTime, 0.01f);
    Random same(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(world.random().range(1000), same.range(1000));

    // A second world of the same program starts afresh: its own random source, events and volume.
    world.analytics().record("Front", "seen");
    world.listener().setVolume(0);
    World next(ProgramServices{platform.get(), &settings, &store});
    EXPECT_TRUE(next.analytics().events().empty());
    EXPECT_EQ(next.listener().volume(), 1.0f);
    Random again(42);
    EXPECT_EQ(next.random().range(1000), again.range(1000));
    EXPECT_EQ(world.analytics().events().size(), 1u);
}

TEST(WorldServices, TheClocksAreTheSteppingWorldsAndNoEndedWorldsAfterAnyOrderOfEnding) {
    auto first = std::make_unique<World>();
    auto& reader = first->createObject("reader").addComponent<ClockReader>();
    auto second = std::make_unique<World>();  // made later: the latest
    second->step(0.2f);
    first->step(0.1f);  // its own step reads its own clock, though another world is newer
    first->step(0.05f);
    EXPECT_EQ(reader.seen, (std::vector<float>{0.1f, 0.05f}));
    // Outside every step: the latest world that has not ended.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.2f);
    EXPECT_EQ(&World::current(), second.get());
    first.reset();  // the one made first ends first
    EXPECT_EQ(&World::current(), second.get());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.2f);
    second.reset();
    EXPECT_EQ(World::currentOrNull(), nullptr);
    EXPECT_EQ(Time::frameCount(), 0u);  // the values of no world, not an ended one's
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.0f);
}

TEST(WorldServices, ClockSettingsWithNoWorldAreRefused) {
    LogCapture logs;
    Time::setTimeScale(0);
    Time::setFixedDeltaTime(0.01f);
    Time::setTargetFrameRate(30);
    EXPECT_TRUE(logs.contains("Time scale set with no world; ignored"));
    EXPECT_TRUE(logs.contains("Fixed time step set with no world; ignored"));
    EXPECT_TRUE(logs.contains("Target frame rate set with no world; ignored"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::targetFrameRate(), 60);
    World world;
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
