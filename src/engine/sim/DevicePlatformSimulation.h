// The desktop's stand-ins for the device services of a phone platform: the native plugin bridge,
// device information with the advertising identifier, the location service and host-name
// resolution. One per World, made on first use (PlatformSimulation hands them out as the world's
// platform services, so engine::pluginBridge() and the others reach it);
// the frame loop advances the location service and delivers plugin messages and identifier
// answers with its unscaled frame time, so they reach the game on the game thread. An exception
// escaping a receiver is logged as an error and ends only that one delivery.
#pragma once
#include <memory>

#include "engine/FrameService.h"
#include "engine/HostResolver.h"
#include "engine/sim/SimDeviceServices.h"
#include "engine/sim/SimLocationService.h"
#include "engine/sim/SimPluginBridge.h"

namespace engine {
class World;
}

namespace engine::sim {

class DevicePlatformSimulation : public FrameService {
public:
    explicit DevicePlatformSimulation(World& world);
    ~DevicePlatformSimulation() override;
    DevicePlatformSimulation(const DevicePlatformSimulation&) = delete;
    DevicePlatformSimulation& operator=(const DevicePlatformSimulation&) = delete;

    SimPluginBridge& bridge() { return bridge_; }
    SimDeviceServices& devices() { return devices_; }
    SimLocationService& location() { return location_; }
    HostResolver& resolver() { return *resolver_; }
    void setResolver(std::shared_ptr<HostResolver> r);

    void onFrame(float unscaledDt) override;

    static DevicePlatformSimulation& current();

private:
    World& world_;
    SimPluginBridge bridge_;
    SimDeviceServices devices_;
    SimLocationService location_;
    std::shared_ptr<HostResolver> resolver_;
};

}  // namespace engine::sim
