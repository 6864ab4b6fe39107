// The desktop's stand-ins for the phone's platform services that have no desktop counterpart:
// the three ad networks and the app-events SDK, on one clock that the frame loop advances with
// its unscaled frame time (an SDK keeps running while the game is paused). Their loads, outcomes
// and completions therefore arrive on the game thread, from the frame loop, after their delays.
// Each World has one, made on first use (a platform whose services are servicesOf reaches it
// through engine::adNetworkA() and the others), so a fresh World starts with fresh networks.
//
// Settings (read when the simulation is made):
//   ads.sim.a.fill true, ads.sim.b.fill false, ads.sim.c.fill false
//   ads.sim.<n>.loadSeconds 1, ads.sim.<n>.shownSeconds 5, ads.sim.<n>.outcome "finished"
//   ads.sim.b.supported true
//   appEvents.sim.initSeconds 0.5, appEvents.sim.initSucceeds true
#pragma once
#include <string>
#include <vector>

#include "engine/FrameService.h"
#include "engine/PlatformServices.h"
#include "engine/sim/AdStage.h"
#include "engine/sim/DevicePlatformSimulation.h"
#include "engine/sim/SimAdNetworkA.h"
#include "engine/sim/SimAdNetworkB.h"
#include "engine/sim/SimAdNetworkC.h"
#include "engine/sim/SimAppEventsSdk.h"
#include "engine/sim/SimSchedule.h"

namespace engine {
class Settings;
class World;
}

namespace engine::sim {

class PlatformSimulation : public FrameService, public PlatformServices {
public:
    // Unattached: advanced by hand.
    // With the program's settings (a simulation on its own, in a test).
    PlatformSimulation();
    explicit PlatformSimulation(const Settings& settings);
    // Attached: the world's frame loop advances it.
    explicit PlatformSimulation(World& world);
    ~PlatformSimulation();
    PlatformSimulation(const PlatformSimulation&) = delete;
    PlatformSimulation& operator=(const PlatformSimulation&) = delete;

    SimAdNetworkA& a() { return a_; }
    SimAdNetworkB& b() { return b_; }
    SimAdNetworkC& c() { return c_; }
    SimAppEventsSdk& appEvents() { return appEvents_; }
    AdNetworkA& adNetworkA() override { return a_; }
    AdNetworkB& adNetworkB() override { return b_; }
    AdNetworkC& adNetworkC() override { return c_; }
    AppEventsSdk& appEventsSdk() override { return appEvents_; }
    // The device services live in the world's DevicePlatformSimulation.
    PluginBridge& pluginBridge() override { return devicePlatform().bridge(); }
    DeviceServices& deviceServices() override { return devicePlatform().devices(); }
    LocationService& locationService() override { return devicePlatform().location(); }
    HostResolver& hostResolver() override { return devicePlatform().resolver(); }
    void setHostResolver(std::shared_ptr<HostResolver> r) override { devicePlatform().setResolver(std::move(r)); }
    // Where the window build hangs its overlay (setObserver) and its close button (closeNow).
    AdStage& stage() { return stage_; }
    SimSchedule& schedule() { return schedule_; }

    // Every call the game made on the services, in order ("A.loadAd rewardedVideo",
    // "C.cacheRewardedVideo Main Menu", ...): the latest ones, at most kKeptCalls (past that the
    // older half goes at the next advance), so a long session does not grow without end.
    static constexpr size_t kKeptCalls = 10000;
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    void advance(double unscaledDt);
    void onFrame(float unscaledDt) override { advance(unscaledDt); }

    // The current world's simulation.
    static PlatformSimulation& current();
    // A world's simulation, as a platform's services.
    static PlatformServices& servicesOf(World& world);

private:
    DevicePlatformSimulation& devicePlatform();

    World* world_ = nullptr;
    SimSchedule schedule_;
    AdStage stage_;
    std::vector<std::string> calls_;
    SimAdNetworkA a_;
    SimAdNetworkB b_;
    SimAdNetworkC c_;
    SimAppEventsSdk appEvents_;
};

}  // namespace engine::sim
