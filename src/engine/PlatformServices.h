// The phone's platform services that have no desktop counterpart, as one world sees them: the
// three ad networks and the app-events SDK (later the plugin bridge, the location service and the
// advertising identifier). The platform makes them per World, so a fresh World starts with fresh
// services; their callbacks arrive on the game thread, from the frame loop.
#pragma once

namespace engine {

class AdNetworkA;
class AdNetworkB;
class AdNetworkC;
class AppEventsSdk;

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual AdNetworkA& adNetworkA() = 0;
    virtual AdNetworkB& adNetworkB() = 0;
    virtual AdNetworkC& adNetworkC() = 0;
    virtual AppEventsSdk& appEventsSdk() = 0;
};

// The current world's services from the program's platform. Throws PlatformError (after logging
// it) when the program chose none.
PlatformServices& platformServices();

}  // namespace engine
