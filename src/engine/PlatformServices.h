// The phone's platform services that have no desktop counterpart, as one world sees them: the
// three ad networks, the app-events SDK, the native plugin bridge, device information with the
// advertising identifier, the location service and host-name resolution. The platform makes them per World, so a fresh World starts with fresh
// services; their callbacks arrive on the game thread, from the frame loop.
#pragma once
#include <memory>

namespace engine {

class AdNetworkA;
class AdNetworkB;
class AdNetworkC;
class AppEventsSdk;
class PluginBridge;
class DeviceServices;
class LocationService;
class HostResolver;

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual AdNetworkA& adNetworkA() = 0;
    virtual AdNetworkB& adNetworkB() = 0;
    virtual AdNetworkC& adNetworkC() = 0;
    virtual AppEventsSdk& appEventsSdk() = 0;
    virtual PluginBridge& pluginBridge() = 0;
    virtual DeviceServices& deviceServices() = 0;
    virtual LocationService& locationService() = 0;
    virtual HostResolver& hostResolver() = 0;
    // Nullptr puts the system resolver back.
    virtual void setHostResolver(std::shared_ptr<HostResolver> resolver) = 0;
};

// The current world's services from the program's platform. Throws PlatformError (after logging
// it) when the program chose none.
PlatformServices& platformServices();

}  // namespace engine
