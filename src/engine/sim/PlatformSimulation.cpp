#include "engine/sim/PlatformSimulation.h"

#include <memory>

#include "engine/Settings.h"

namespace engine::sim {
namespace {

SimAdNetworkSettings defaults(bool fill) {
    SimAdNetworkSettings s;
    s.fill = fill;
    return s;
}

PlatformSimulation* installed = nullptr;

}  // namespace

PlatformSimulation::PlatformSimulation()
    : stage_(schedule_),
      a_({schedule_, stage_, calls_}, SimAdNetworkSettings::read("ads.sim.a", defaults(true))),
      b_({schedule_, stage_, calls_}, SimAdNetworkSettings::read("ads.sim.b", defaults(false)),
         Settings::get().getBool("ads.sim.b.supported", true)),
      c_({schedule_, stage_, calls_}, SimAdNetworkSettings::read("ads.sim.c", defaults(false))),
      appEvents_({schedule_, stage_, calls_}, SimAppEventsSettings::read()) {}

PlatformSimulation::~PlatformSimulation() {
    if (installed == this) installed = nullptr;
}

PlatformSimulation& PlatformSimulation::current() {
    if (installed) return *installed;
    static std::unique_ptr<PlatformSimulation> fallback;
    if (!fallback) fallback = std::make_unique<PlatformSimulation>();
    return *fallback;
}

void PlatformSimulation::install(PlatformSimulation* sim) { installed = sim; }

}  // namespace engine::sim

namespace engine {
AdNetworkA& adNetworkA() { return sim::PlatformSimulation::current().a(); }
AdNetworkB& adNetworkB() { return sim::PlatformSimulation::current().b(); }
AdNetworkC& adNetworkC() { return sim::PlatformSimulation::current().c(); }
AppEventsSdk& appEventsSdk() { return sim::PlatformSimulation::current().appEvents(); }
}  // namespace engine
