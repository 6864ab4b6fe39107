/*
 * Finds the platform services of the current world and gives each service a free-function
 * shortcut. Every shortcut goes through platformServices(), which asks the world for its platform
 * and the platform for that world's services. Nothing is kept between calls, so a shortcut follows
 * whichever world is current and can throw PlatformError.
 */
#include "engine/PlatformServices.h"

#include "engine/AdNetworkA.h"
#include "engine/AdNetworkB.h"
#include "engine/AdNetworkC.h"
#include "engine/AppEventsSdk.h"
#include "engine/DeviceInfo.h"
#include "engine/HostResolver.h"
#include "engine/LocationService.h"
#include "engine/PluginBridge.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/World.h"

namespace engine {

PlatformServices& platformServices() {
    World& world = World::current();
    Platform* p = world.platform();
    // A missing platform and an empty services function fail alike. Calling an empty std::function
    // would throw std::bad_function_call instead, with nothing logged.
    if (!p || !p->services) {
        const char* why = "No platform services were chosen: the program must install a platform with them";
        log::error(why);
        throw PlatformError(why);
    }
    return p->services(world);
}

AdNetworkA& adNetworkA() { return platformServices().adNetworkA(); }
AdNetworkB& adNetworkB() { return platformServices().adNetworkB(); }
AdNetworkC& adNetworkC() { return platformServices().adNetworkC(); }
AppEventsSdk& appEventsSdk() { return platformServices().appEventsSdk(); }
PluginBridge& pluginBridge() { return platformServices().pluginBridge(); }
DeviceServices& deviceServices() { return platformServices().deviceServices(); }
LocationService& locationService() { return platformServices().locationService(); }
HostResolver& hostResolver() { return platformServices().hostResolver(); }
void setHostResolver(std::shared_ptr<HostResolver> r) { platformServices().setHostResolver(std::move(r)); }

}  // namespace engine
