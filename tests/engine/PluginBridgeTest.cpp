/*
 * Registers a small native class with the bridge of the simulated device platform, then calls it
 * by name through the engine's global bridge. A call runs at once and returns its result, while
 * the message sent from inside it waits for the next world step before receivers see it.
 * Registration must come before the call, and stepping the world is what moves messages on.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "engine/sim/DevicePlatformSimulation.h"

namespace {
struct EchoPlugin : engine::sim::NativePluginClass {
    engine::sim::SimPluginBridge* bridge = nullptr;
    std::string callStatic(const std::string& method, const std::vector<std::string>& args) override {
        if (method != "Echo") throw engine::PluginError("no method " + method);
        // A call without arguments still sends a message, with empty text. The name given here
        // must match the one receivers register under.
        bridge->send("com.example.Echo", args.empty() ? "" : args[0]);
        return "sent";
    }
};
}  // namespace

// Calls reach a registered class by name; its messages come at the next frame, to each receiver;
// an unregistered class fails with an error naming it.
TEST(PluginBridge, CallsByNameAndDeliversMessagesNextFrame) {
    engine::World world;
    auto& bridge = world.service<engine::sim::DevicePlatformSimulation>().bridge();
    try {
        engine::pluginBridge().callStatic("com.example.Missing", "Run", {});
        ADD_FAILURE() << "no error";
    } catch (const engine::PluginError& e) {
        EXPECT_NE(std::string(e.what()).find("com.example.Missing"), std::string::npos) << e.what();
    }
    auto echo = std::make_shared<EchoPlugin>();
    // The pointer starts out null and Echo calls through it, so it has to be set before the first
    // call.
    echo->bridge = &bridge;
    bridge.registerClass("com.example.Echo", echo);
    std::vector<std::string> got;
    auto& holder = world.createObject("holder");
    engine::pluginBridge().addReceiver("com.example.Echo", &holder, [&](const std::string& m) { got.push_back(m); });
    EXPECT_EQ(engine::pluginBridge().callStatic("com.example.Echo", "Echo", {"one"}), "sent");
    engine::pluginBridge().callStatic("com.example.Echo", "Echo", {"two"});
    EXPECT_TRUE(got.empty()) << "never inside the call";
    world.step(0.016f);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
    EXPECT_THROW(engine::pluginBridge().callStatic("com.example.Echo", "Other", {}), engine::PluginError);
    // The owner goes before the third message is sent, so "three" has nobody to reach and the
    // count stays at two.
    world.destroyImmediate(holder);
    engine::pluginBridge().callStatic("com.example.Echo", "Echo", {"three"});
    world.step(0.016f);
    EXPECT_EQ(got.size(), 2u) << "a receiver goes with its owner";
}
