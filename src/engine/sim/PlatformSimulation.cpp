/*
 * Wires three simulated ad networks and the app-events SDK to one clock, one advert stage and one
 * call log, driven by a world's frame loop or by hand through advance(). Device services come from
 * a world's DevicePlatformSimulation instead.
 */
#include "engine/sim/PlatformSimulation.h"

#include "engine/Settings.h"
#include "engine/World.h"

namespace engine::sim {
namespace {

SimAdNetworkSettings defaults(bool fill) {
    SimAdNetworkSettings s;
    s.fill = fill;
    return s;
}

}  // namespace

PlatformSimulation::PlatformSimulation() : PlatformSimulation(Settings::get()) {}

// schedule_, stage_ and calls_ are declared before the services that receive them, so they are
// built first and destroyed last; keep that order.
PlatformSimulation::PlatformSimulation(const Settings& settings)
    : stage_(schedule_),
      a_({schedule_, stage_, calls_}, SimAdNetworkSettings::read(settings, "ads.sim.a", defaults(true))),
      b_({schedule_, stage_, calls_}, SimAdNetworkSettings::read(settings, "ads.sim.b", defaults(false)),
         settings.getBool("ads.sim.b.supported", true)),
      c_({schedule_, stage_, calls_}, SimAdNetworkSettings::read(settings, "ads.sim.c", defaults(false))),
      appEvents_({schedule_, stage_, calls_}, SimAppEventsSettings::read(settings)) {}

PlatformSimulation::PlatformSimulation(World& world) : PlatformSimulation(world.settings()) {
    world_ = &world;
    world.addFrameService(this);
}

PlatformSimulation::~PlatformSimulation() {
    if (world_) world_->removeFrameService(this);
}

void PlatformSimulation::advance(double unscaledDt) {
    schedule_.advance(unscaledDt);
    // At 10001 calls the oldest 5001 go and 5000 stay, so the shifting erase runs rarely.
    if (calls_.size() > kKeptCalls) calls_.erase(calls_.begin(), calls_.end() - kKeptCalls / 2);
}

PlatformSimulation& PlatformSimulation::current() { return World::current().service<PlatformSimulation>(); }

PlatformServices& PlatformSimulation::servicesOf(World& world) { return world.service<PlatformSimulation>(); }

DevicePlatformSimulation& PlatformSimulation::devicePlatform() {
    // Unattached, world_ is null and the current world's devices serve.
    return (world_ ? *world_ : World::current()).service<DevicePlatformSimulation>();
}

}  // namespace engine::sim
