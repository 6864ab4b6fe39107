/*
 * Groups one world's simulated device services and, on each frame, advances the location service
 * before delivering identifier answers and then plugin messages.
 */
#include "engine/sim/DevicePlatformSimulation.h"

#include "engine/World.h"

namespace engine::sim {
DevicePlatformSimulation::DevicePlatformSimulation(World& world)
    : world_(world),
      devices_(world.settings()),
      location_(world.settings()),
      resolver_(std::make_shared<SystemHostResolver>()) {
    world.addFrameService(this);
}

DevicePlatformSimulation::~DevicePlatformSimulation() { world_.removeFrameService(this); }

void DevicePlatformSimulation::setResolver(std::shared_ptr<HostResolver> r) {
    // Null restores the system resolver, so resolver() can dereference without a check; references
    // taken from it earlier may dangle after a swap.
    resolver_ = r ? std::move(r) : std::make_shared<SystemHostResolver>();
}

void DevicePlatformSimulation::onFrame(float unscaledDt) {
    location_.advance(unscaledDt);
    devices_.deliver();
    bridge_.deliver();
}

DevicePlatformSimulation& DevicePlatformSimulation::current() {
    return World::current().service<DevicePlatformSimulation>();
}

}  // namespace engine::sim
