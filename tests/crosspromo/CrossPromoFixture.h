// A world with a stand-in cross-promotion plugin registered under the platform's class name: it
// records every static call, and the test speaks for it through send().
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedSetting.h"
#include "crosspromo/InHouseCrossPromotionAndroid.h"
#include "engine/HostResolver.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/sim/DevicePlatformSimulation.h"

// Calls are kept in the order they arrive, name and arguments together, so a test can look at the
// last call made as well as at one call's arguments.
struct RecordingPlugin : engine::sim::NativePluginClass {
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
    std::string callStatic(const std::string& method, const std::vector<std::string>& args) override {
        calls.push_back({method, args});
        return method == "ActiveGame" ? "0" : "";
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (auto& c : calls) out.push_back(c.method);
        return out;
    }
    // Gives the first call of that name; later calls of the same name are not seen. The pointer
    // leads into calls and may dangle once another call is recorded, so use it before driving the
    // helper further.
    const Call* find(const std::string& method) const {
        for (auto& c : calls)
            if (c.method == method) return &c;
        return nullptr;
    }
};

struct FixedResolver : engine::HostResolver {
    std::vector<engine::ResolvedAddress> addresses;
    std::string hostName() override { return "test-host"; }
    // Answers for the name hostName() gives; another host gets an empty list.
    std::vector<engine::ResolvedAddress> resolve(const std::string& host) override {
        return host == "test-host" ? addresses : std::vector<engine::ResolvedAddress>{};
    }
};

class CrossPromoFixture : public ::testing::Test {
protected:
    CrossPromoFixture() {
        plugin = std::make_shared<RecordingPlugin>();
        platform().bridge().registerClass(InHouseCrossPromotionAndroid::PackageClassName, plugin);
        resolver = std::make_shared<FixedResolver>();
        // The IPv6 entry stands first, so a lookup that took the first address without checking
        // its kind would give fe80::1. Of the two IPv4 addresses the helper tests expect the
        // first, 192.168.1.5.
        resolver->addresses = {{false, "fe80::1"}, {true, "192.168.1.5"}, {true, "10.0.0.2"}};
        platform().setResolver(resolver);
    }
    // A setting for this test only.
    void setting(const std::string& key, const std::string& value) { settings.set(key, value); }
    engine::sim::DevicePlatformSimulation& platform() { return world.service<engine::sim::DevicePlatformSimulation>(); }
    void send(const std::string& message) {
        platform().bridge().send(InHouseCrossPromotionAndroid::PackageClassName, message);
    }
    // Lines that contain `part` (LogCapture matches whole lines).
    size_t linesWith(const std::string& part) const {
        size_t n = 0;
        // The comparison adds 0 or 1, so a line holding the part twice still counts once.
        for (auto& t : log.texts()) n += t.find(part) != std::string::npos;
        return n;
    }
    // World time moves by n times dt: frames(15) with the default step is about 1.5 seconds.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }

    ScopedSettings settings;  // first: put back after the world has gone
    engine::World world;
    engine::LogCapture log;
    std::shared_ptr<RecordingPlugin> plugin;
    std::shared_ptr<FixedResolver> resolver;
};
