// The platform seam: the frame loop runs on the chosen pieces, and a piece the program did not
// choose is reported where it is needed, with nothing put in its place.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScopedPlatform.h"
#include "engine/AdNetworkA.h"
#include "engine/AudioSource.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Worlds made without a platform.
struct NoPlatform : ::testing::Test {
    ScopedPlatform none{nullptr};
};

TEST_F(NoPlatform, AudioSourcesStaySilentAndServicesAreRefusedWithAnError) {
    World world;
    LogCapture logs;
    auto& source = world.createObject("song").addComponent<AudioSource>();
    source.play();
    world.step(0.1f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.voice(), nullptr);
    EXPECT_THROW(adNetworkA(), PlatformError);
    ASSERT_EQ(logs.lines().size(), 2u);
    EXPECT_EQ(logs.texts()[0], "No sound backend was chosen: audio sources stay silent");
    EXPECT_EQ(logs.texts()[1], "No platform services were chosen: the program must install a platform with them");
}

struct StepClock : FrameClock {
    std::vector<float> frames{0.25f, 0.5f};
    size_t next = 0;
    float nextFrameTime() override { return frames[next++ % frames.size()]; }
};

// A device that presses where it is told, and records the input it saw before each frame.
struct Device : InputPump {
    std::vector<bool> seenHeld;
    bool quit = false;
    void pump(World& world) override {
        world.input().pointerPressed({1, 2});
        seenHeld.push_back(Input::pointerHeld());
    }
    bool quitRequested() const override { return quit; }
};

TEST(FrameLoopTest, RunsTheClocksFramesWithTheDeviceFirstThenTheScriptedPointer) {
    World world;
    StepClock clock;
    Device device;
    FrameLoop loop(world, clock, &device);
    loop.pointer().releaseAt(1, {3, 4});  // fed after the device's press before frame 1
    loop.runFrame();
    EXPECT_TRUE(Input::pointerDown());
    loop.runFrame();
    EXPECT_FALSE(Input::pointerHeld());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{3, 4}));
    EXPECT_DOUBLE_EQ(world.timeState().unscaledTime, 0.75);
    loop.runSeconds(1.0f);  // 0.25 + 0.5 + 0.25: whole frames until a second has passed
    EXPECT_DOUBLE_EQ(world.timeState().unscaledTime, 1.75);
    EXPECT_EQ(loop.framesRun(), 5u);
    EXPECT_FALSE(loop.quitRequested());
    device.quit = true;
    EXPECT_TRUE(loop.quitRequested());
}

}  // namespace
